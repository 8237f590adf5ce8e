#include "frontends/window/desktop_printer.h"

namespace frontends::window {

namespace {

std::string value_of(const vpc::Environment& environment, const std::string& name) {
    const auto found = environment.find(name);
    return found == environment.end() ? std::string() : found->second;
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

}  // namespace

std::string user_dirs_file(const vpc::Environment& environment) {
    const std::string config = value_of(environment, "XDG_CONFIG_HOME");
    if (!config.empty()) return config + "/user-dirs.dirs";
    const std::string home = value_of(environment, "HOME");
    return home.empty() ? std::string() : home + "/.config/user-dirs.dirs";
}

// The file is shell assignments, written by xdg-user-dirs-update in one of two forms the
// format allows: XDG_DOCUMENTS_DIR="$HOME/Documents" or an absolute path in quotes. The
// last assignment counts, as the shell that xdg-user-dir runs it in takes it.
std::string documents_folder(const vpc::Environment& environment, std::string_view user_dirs) {
    const std::string home = value_of(environment, "HOME");
    std::string folder;
    while (!user_dirs.empty()) {
        const auto end = user_dirs.find('\n');
        std::string_view line = trimmed(user_dirs.substr(0, end));
        user_dirs = end == std::string_view::npos ? std::string_view() : user_dirs.substr(end + 1);
        constexpr std::string_view name = "XDG_DOCUMENTS_DIR=";
        if (!line.starts_with(name)) continue;
        line.remove_prefix(name.size());
        if (line.size() >= 2 && line.front() == '"' && line.back() == '"')
            line = line.substr(1, line.size() - 2);
        if (line.starts_with("$HOME")) {
            if (home.empty()) continue;
            folder = home + std::string(line.substr(5));
        } else if (line.starts_with('/')) {
            folder = std::string(line);
        }
    }
    // A documents folder that is the home folder itself ends in a slash there, which
    // says nothing: the same folder.
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder.empty() ? home : folder;
}

vpc::PrinterSetting desktop_printer(const vpc::PrinterSetting& setting, const std::string& folder) {
    if (setting.named || folder.empty()) return setting;
    vpc::PrinterSetting desktop = setting;
    desktop.kind = vpc::PrinterKind::pdf;
    desktop.target = folder + "/filtresp-printouts.pdf";
    desktop.keep_path = folder + "/prn-undelivered.pcl";
    return desktop;
}

}  // namespace frontends::window
