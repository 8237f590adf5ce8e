// filtresp in a window of its own.
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "frontends/window/signal_watch.h"
#include "frontends/window/window_frontend.h"
#include "platform/machine.h"
#include "platform/settings.h"
#include "program/filtresp.h"

namespace {

// Wrong settings, a bad command line and no display are the caller's to fix.
constexpr int usage_status = 2;

constexpr std::string_view usage =
    "usage: filtresp-window [--help | --version]\n"
    "The frequency response of a digital filter, in a window of the PC's colour monitor.\n"
    "Alt+Enter or F11: full screen. Closing the window ends the program (status 129).\n";

int refuse(std::string_view message) {
    std::fprintf(stderr, "filtresp-window: %.*s\n", static_cast<int>(message.size()), message.data());
    return usage_status;
}

}  // namespace

int main(int argc, char** argv, char** envp) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help") {
            std::fwrite(usage.data(), 1, usage.size(), stdout);
            return 0;
        }
        if (argument == "--version") {
            std::puts("filtresp-window " FILTRESP_VERSION);
            return 0;
        }
        std::fwrite(usage.data(), 1, usage.size(), stderr);
        return refuse("unknown argument: " + std::string(argument));
    }
    const vpc::Environment environment = vpc::environment_of(envp);
    const vpc::SettingsResult settings = vpc::settings_from(environment);
    if (!settings.settings) return refuse(settings.error);

    try {
        vpc::window::SignalWatch signals(vpc::window::WindowFrontend::wake_from_signal);
        vpc::window::WindowFrontend frontend(signals);
        vpc::Machine machine(frontend, *settings.settings);
        const vpc::MachineScope scope(machine);
        return filtresp::main();
    } catch (const std::exception& error) {
        return refuse(error.what());
    }
}
