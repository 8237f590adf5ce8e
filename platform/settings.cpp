#include "platform/settings.h"

#include <cstring>

namespace vpc {

SettingsResult settings_from(const Environment& environment) {
    Settings settings;
    if (const auto printer = environment.find("FILTRESP_PRINTER"); printer != environment.end()) {
        if (printer->second.empty()) {
            return {std::nullopt,
                    "FILTRESP_PRINTER is set but empty: name a file or device for the printer port"};
        }
        settings.printer_path = printer->second;
    }
    return {settings, {}};
}

// The first of two entries with the same name wins, as getenv finds it.
Environment environment_of(char** envp) {
    Environment environment;
    for (char** entry = envp; entry != nullptr && *entry != nullptr; ++entry) {
        const char* const name = *entry;
        const char* equals = std::strchr(name, '=');
        if (equals == nullptr) continue;
        environment.emplace(std::string(name, equals), std::string(equals + 1));
    }
    return environment;
}

}  // namespace vpc
