// filtresp in a window of its own.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frontends/common/launch.h"
#include "frontends/common/type_ahead.h"
#include "frontends/window/desktop_printer.h"
#include "frontends/window/signal_watch.h"
#include "frontends/window/window_frontend.h"
#include "host/escaped.h"
#include "platform/console.h"
#include "platform/machine.h"
#include "printing/destinations/destinations.h"
#include "program/filtresp.h"

namespace {

// Wrong settings and no display to open a window on are the caller's to fix.
constexpr int usage_status = 2;

int refuse(std::string_view message) {
    std::fprintf(stderr, "filtresp-window: %s\n", host::escaped(message).c_str());
    return usage_status;
}

const frontends::common::ProgramText program_text{
    "filtresp-window",
    "[--type KEYS] [--coefficients FILE | --again]",
    "The frequency response of a digital filter of order up to 10, in a window of the\n"
    "PC's colour monitor: type the coefficients, F10 plots the magnitude, Enter the\n"
    "phase. Alt+Enter or F11: full screen. F12: the analysis of the last plots in the\n"
    "browser. When the program ends the window offers to run it again (Enter: the\n"
    "form as at its F10; N: a new form; Esc: close).",
    {{"--desktop", "", "from the desktop menu: printouts to a PDF in documents"}},
    "  DISPLAY, WAYLAND_DISPLAY  the desktop to open the window on\n"
    "  SDL_AUDIODRIVER       the sound output; with none the speaker is silent\n"
    "  XDG_CACHE_HOME        where F12 puts report.html (else ~/.cache)\n",
};

// Where F12 writes the report: the user's cache folder, as the XDG base directories
// name it; empty without a home to put it in.
std::filesystem::path report_file(const vpc::Environment& environment) {
    const auto cache = environment.find("XDG_CACHE_HOME");
    if (cache != environment.end() && !cache->second.empty() && cache->second.front() == '/')
        return std::filesystem::path(cache->second) / "filtresp" / "report.html";
    const auto home = environment.find("HOME");
    if (home != environment.end() && !home->second.empty())
        return std::filesystem::path(home->second) / ".cache" / "filtresp" / "report.html";
    return {};
}

// xdg-open on the environment's PATH.
std::optional<std::filesystem::path> find_opener(const vpc::Environment& environment) {
    const auto path = environment.find("PATH");
    if (path == environment.end()) return std::nullopt;
    std::string_view rest = path->second;
    for (;;) {
        const std::size_t colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        if (!dir.empty()) {
            const std::filesystem::path candidate = std::filesystem::path(dir) / "xdg-open";
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        if (colon == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(colon + 1);
    }
}

enum class Next { close, again, fresh };

// The program has ended and the window stays: on the PC's screen, where a prompt would
// stand after a program, which key goes round again. The keys come from the window
// itself, the program being over; closing the window or a signal ends as it does during
// a run.
Next ask_what_next(frontends::window::WindowFrontend& window, vpc::Machine& machine, const vpc::RunEnd& end) {
    gotoxy(1, 1);
    cprintf("The program ended.  Enter: run again, the form as it was at its F10.\r\n");
    cprintf("N: run again with a new form.  Esc: close the window.");
    machine.present();
    bool after_zero = false;  // the next byte is a scan code, not a character
    for (;;) {
        vpc::KeyBytes keys;
        if (!window.read_keys(keys, vpc::Frontend::until_something_happens)) window.input_ended(end);
        for (const std::uint8_t key : keys) {
            if (after_zero) {
                after_zero = false;
                continue;
            }
            if (key == 0) after_zero = true;
            if (key == '\r') return Next::again;
            if (key == 'n' || key == 'N') return Next::fresh;
            if (key == 27) return Next::close;
        }
    }
}

}  // namespace

int main(int argc, char** argv, char** envp) {
    frontends::common::LaunchResult start = frontends::common::launch(argc, argv, envp, program_text);
    if (!start.launch) return start.status;
    frontends::common::Launch& launch = *start.launch;
    const bool from_desktop = launch.line.find("--desktop") != nullptr;
    if (from_desktop) {
        std::ifstream user_dirs(frontends::window::user_dirs_file(launch.environment));
        const std::string text{std::istreambuf_iterator<char>(user_dirs), {}};
        std::string folder = frontends::window::documents_folder(launch.environment, text);
        std::error_code failure;
        if (!folder.empty() && !std::filesystem::is_directory(folder, failure)) {
            const auto home = launch.environment.find("HOME");
            folder = home == launch.environment.end() ? std::string() : home->second;
        }
        launch.settings.printer = frontends::window::desktop_printer(launch.settings.printer, folder);
    }

    const std::string rounding = frontends::common::rounding_lines("filtresp-window", launch);
    vpc::RunEnd end;
    try {
        frontends::window::SignalWatch signals(frontends::window::WindowFrontend::wake_from_signal);
        frontends::window::WindowFrontend window(signals);
        window.offer_report(report_file(launch.environment), find_opener(launch.environment));
        // Nobody reads the stderr of a program the desktop started: the title says where
        // the printouts go, in full.
        if (from_desktop) window.say_where_printouts_go(launch.settings.printer.where());
        std::vector<frontends::common::Key> type_ahead = launch.type_ahead;
        // Each round a fresh PC, as if the program were started again; F5 still closes
        // the window from inside the program.
        // A signal while a printer keeps a printout waiting ends the wait at once;
        // Ctrl-C in the window is a key, which the window does not read meanwhile. One
        // destination for every round: a pdf: file holds all their pages.
        const std::unique_ptr<vpc::PrinterDestination> printer = printing::make_destination(
            launch.settings.printer,
            printing::Interruption{{signals.wake_fd()}, [&signals] { return signals.signal_number() != 0; }});
        for (;;) {
            frontends::common::TypeAheadFrontend frontend(window, type_ahead, launch.state_file);
            frontend.say_at_release(rounding);
            vpc::Machine machine(frontend, launch.settings, printing::borrowed_destination(*printer));
            window.end_run_when_display_lost(
                [&machine] { machine.frontend().input_ended(machine.end_run(0)); });
            const vpc::MachineScope scope(machine);
            end = machine.end_run(filtresp::main());
            const Next next = ask_what_next(window, machine, end);
            window.end_run_when_display_lost(nullptr);  // this machine goes now
            if (next == Next::close) break;
            type_ahead = next == Next::again ? frontend.form_keys() : std::vector<frontends::common::Key>{};
        }
        window.release();  // the window goes, then what was wrong is said
    } catch (const std::exception& error) {
        return refuse(error.what());
    }
    vpc::report_run_end("filtresp-window", end);
    std::fputs(rounding.c_str(), stderr);
    return end.status;
}
