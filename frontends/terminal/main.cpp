// filtresp in the user's terminal.
#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frontends/common/launch.h"
#include "frontends/common/type_ahead.h"
#include "frontends/terminal/terminal_frontend.h"
#include "frontends/terminal/terminal_session.h"
#include "frontends/tty/image_kind.h"
#include "host/escaped.h"
#include "platform/machine.h"
#include "printing/destinations/destinations.h"
#include "program/filtresp.h"

namespace {

// Wrong settings and a missing terminal are the caller's to fix; the status says so.
constexpr int usage_status = 2;

int refuse(std::string_view message) {
    // The message may quote a setting (FILTRESP_IMAGE, TERM): escaped.
    std::fprintf(stderr, "filtresp: %s\n", host::escaped(message).c_str());
    return usage_status;
}

// The screen is drawn in UTF-8 (box drawing, the PC's symbols), whatever character
// set the locale names; only the character type is set, so number formats stay C.
void use_utf8_characters() {
    const char* const chosen = std::setlocale(LC_CTYPE, "");
    if (chosen == nullptr || std::string_view(nl_langinfo(CODESET)) != "UTF-8")
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

frontends::common::ProgramText program_text() {
    return {
        "filtresp",
        "[--type KEYS] [--coefficients FILE | --again] [--loop]",
        "The frequency response of a digital filter of order up to 10, in this terminal:\n"
        "type the coefficients into the form, F10 plots the magnitude, Enter the phase.",
        {{"--loop", "",
          "after the plots, start again with the form as at F10,\n"
          "                        until a run ends on the form (F5) or by Ctrl-C"}},
        "  FILTRESP_IMAGE        how graphics are shown: auto, sixel, kitty or symbols\n"
        "  TERM                  the terminal's type; it must place the cursor\n",
    };
}

}  // namespace

int main(int argc, char** argv, char** envp) {
    // Before the terminal is looked at: --help and a wrong argument need none.
    frontends::common::LaunchResult start = frontends::common::launch(argc, argv, envp, program_text());
    if (!start.launch) return start.status;
    const frontends::common::Launch& launch = *start.launch;
    const vpc::Environment& environment = launch.environment;
    const frontends::tty::ImageSettingResult image = frontends::tty::image_setting_from(environment);
    if (!image.setting) return refuse(image.error);
    // With "--coefficients -" standard input was the file; the keys come from the
    // terminal the program was started in.
    int keyboard_fd = STDIN_FILENO;
    if (frontends::common::reads_standard_input(launch.line.type_ahead)) {
        keyboard_fd = open("/dev/tty", O_RDWR | O_CLOEXEC);
        if (keyboard_fd < 0) return refuse("--coefficients -: no terminal (/dev/tty) for the keys");
    }
    if (isatty(keyboard_fd) == 0 || isatty(STDOUT_FILENO) == 0)
        return refuse("standard input and output must be a terminal");
    const auto term = environment.find("TERM");
    if (term == environment.end() || term->second.empty())
        return refuse("TERM is not set: the terminal's type is needed");
    use_utf8_characters();

    const std::string rounding = frontends::common::rounding_lines("filtresp", launch);
    vpc::RunEnd end;  // said once the terminal is back to normal
    try {
        frontends::terminal::TerminalSession session(keyboard_fd, STDOUT_FILENO, term->second);
        frontends::terminal::TerminalFrontend terminal(session, keyboard_fd, STDOUT_FILENO, environment,
                                                       *image.setting);
        const bool loop = launch.line.find("--loop") != nullptr;
        std::vector<frontends::common::Key> type_ahead = launch.type_ahead;
        // Each pass a fresh PC, as if the program were started again; F5 and Ctrl-C end
        // the process from inside the pass, so only a run that reached the plots and
        // ended comes back here.
        // Ctrl-C or a signal while a printer keeps a printout waiting ends the wait at
        // once. One destination for every pass: a pdf: file holds all their pages.
        const std::unique_ptr<vpc::PrinterDestination> printer = printing::make_destination(
            launch.settings.printer, printing::Interruption{{keyboard_fd, session.wake_fd()},
                                                            [&terminal] { return terminal.interrupted(); }});
        for (;;) {
            frontends::common::TypeAheadFrontend frontend(terminal, type_ahead, launch.state_file);
            frontend.say_at_release(rounding);
            vpc::Machine machine(frontend, launch.settings, printing::borrowed_destination(*printer));
            const vpc::MachineScope scope(machine);
            // end_run presents the program's last screen, for terminals without an
            // alternate screen (the Linux console), where it stays after the program.
            vpc::RunEnd pass = machine.end_run(filtresp::main());
            // A printout an earlier pass could not deliver is still said at the end.
            if (pass.undelivered.empty()) pass.undelivered = end.undelivered;
            end = std::move(pass);
            if (!loop || end.status != 0 || !frontend.plots_reached()) break;
            type_ahead = frontend.form_keys();
        }
    } catch (const std::exception& error) {
        return refuse(error.what());
    }
    vpc::report_run_end("filtresp", end);
    std::fputs(rounding.c_str(), stderr);
    return end.status;
}
