// filtresp in a window of its own.
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "frontends/common/launch.h"
#include "frontends/common/type_ahead.h"
#include "frontends/window/signal_watch.h"
#include "frontends/window/window_frontend.h"
#include "host/escaped.h"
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
    "phase. Alt+Enter or F11: full screen. Closing the window ends the program.",
    {},
    "  DISPLAY, WAYLAND_DISPLAY  the desktop to open the window on\n"
    "  SDL_AUDIODRIVER       the sound output; with none the speaker is silent\n",
};

}  // namespace

int main(int argc, char** argv, char** envp) {
    frontends::common::LaunchResult start = frontends::common::launch(argc, argv, envp, program_text);
    if (!start.launch) return start.status;
    const frontends::common::Launch& launch = *start.launch;

    const std::string rounding = frontends::common::rounding_lines("filtresp-window", launch);
    vpc::RunEnd end;
    try {
        frontends::window::SignalWatch signals(frontends::window::WindowFrontend::wake_from_signal);
        frontends::window::WindowFrontend window(signals);
        frontends::common::TypeAheadFrontend frontend(window, launch.type_ahead, launch.state_file);
        frontend.say_at_release(rounding);
        // A signal while a printer keeps a printout waiting ends the wait at once; Ctrl-C
        // in the window is a key, which the window does not read meanwhile.
        printing::Interruption interruption{{signals.wake_fd()},
                                            [&signals] { return signals.signal_number() != 0; }};
        vpc::Machine machine(frontend, launch.settings,
                             printing::make_destination(launch.settings.printer, std::move(interruption)));
        window.end_run_when_display_lost([&machine] { machine.frontend().input_ended(machine.end_run(0)); });
        const vpc::MachineScope scope(machine);
        end = machine.end_run(filtresp::main());
        window.release();  // the window goes, then what was wrong is said
    } catch (const std::exception& error) {
        return refuse(error.what());
    }
    vpc::report_run_end("filtresp-window", end);
    std::fputs(rounding.c_str(), stderr);
    return end.status;
}
