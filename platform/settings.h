#pragma once
// The settings of the virtual PC, read from the environment once, before anything is
// drawn. Decisions only: the environment arrives as a map, nothing here calls getenv.
#include <map>
#include <optional>
#include <string>

namespace vpc {

using Environment = std::map<std::string, std::string>;

struct Settings {
    // FILTRESP_PRINTER: the file or device the printer port appends to.
    std::string printer_path = "prn.pcl";
};

struct SettingsResult {
    std::optional<Settings> settings;
    std::string error;  // one line naming the variable, when settings is empty
};

SettingsResult settings_from(const Environment& environment);

Environment environment_of(char** envp);

}  // namespace vpc
