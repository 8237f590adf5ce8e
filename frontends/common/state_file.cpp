/*
 * Saves the form's keys as text and reads them back, and cuts them out of the raw byte stream of a
 * run. FormKeyRecorder::feed() groups bytes into keys and takes a copy at each F10;
 * write_state_file() puts such a list under the magic line; read_state_file() checks that line and
 * parses the rest. Writer and reader share state_magic and the key script format, so a change to
 * either must be made on both sides.
 */
#include "frontends/common/state_file.h"
#include "platform/pc_keys.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "host/small_file.h"
#include "host/whole_file.h"

namespace frontends::common {
namespace {

constexpr std::string_view state_magic = "filtresp form keys 1";
constexpr std::size_t max_state_bytes = 64 * 1024;  // a form takes a few hundred keys
constexpr std::uint8_t f10_scan_code = vpc::scan_codes(vpc::PcKey::f10).plain;

}  // namespace

std::optional<std::filesystem::path> state_file_path(const vpc::Environment& environment) {
    // Relative values are to be ignored, so a state home never depends on the folder
    // the program happens to start in.
    const auto state_home = environment.find("XDG_STATE_HOME");
    if (state_home != environment.end() && !state_home->second.empty() && state_home->second[0] == '/')
        return std::filesystem::path(state_home->second) / "filtresp" / "form-keys";
    // An empty or relative XDG_STATE_HOME falls through to here rather than failing.
    const auto home = environment.find("HOME");
    if (home != environment.end() && !home->second.empty() && home->second[0] == '/')
        return std::filesystem::path(home->second) / ".local" / "state" / "filtresp" / "form-keys";
    return std::nullopt;
}

StateResult read_state_file(const std::filesystem::path& path) {
    const std::string where = path.string();
    const host::SmallFile file = host::read_small_file(where, max_state_bytes);
    switch (file.failure) {
        case host::SmallFileFailure::none: break;
        case host::SmallFileFailure::missing:
            return {std::nullopt, "--again: no earlier run to type again (" + where + " does not exist)"};
        case host::SmallFileFailure::folder:
        case host::SmallFileFailure::not_regular:
            return {std::nullopt, "--again: " + where + " is damaged: not a file"};
        case host::SmallFileFailure::too_large:
            return {std::nullopt, "--again: " + where + " is damaged: larger than a form's keys can be"};
        case host::SmallFileFailure::system:
            return {std::nullopt, "--again: cannot read " + where + ": " + file.error_text()};
    }
    const std::string& text = *file.bytes;

    const auto newline = text.find('\n');
    // A file without any newline is damaged even if its text matches, since the keys start after
    // it.
    if (newline == std::string::npos || std::string_view(text).substr(0, newline) != state_magic)
        return {std::nullopt, "--again: " + where + " is damaged: its first line is not '" +
                                  std::string(state_magic) + "'"};
    KeyScriptResult keys = parse_key_script(std::string_view(text).substr(newline + 1));
    if (!keys.keys) return {std::nullopt, "--again: " + where + " is damaged: " + keys.error};
    return {std::move(keys.keys), {}};
}

std::string state_file_text(const std::vector<Key>& keys) {
    return std::string(state_magic) + "\n" + key_script_of(keys) + "\n";
}

bool write_state_file(const std::filesystem::path& path, const std::vector<Key>& keys) noexcept {
    try {
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) return false;
        return host::replace_file(path, state_file_text(keys)).written;
    } catch (...) {
        // Only allocation can throw here; the run goes on without its state.
        return false;
    }
}

// all_ and after_zero_ last between calls, so a key split over two calls is still joined. The
// bytes '1', 0, f10_scan_code give the keys '1' and F10, and before_f10_ becomes just '1'.
bool FormKeyRecorder::feed(const std::uint8_t* bytes, std::size_t count) {
    bool f10 = false;
    for (std::size_t i = 0; i < count && !stopped_; ++i) {
        const std::uint8_t byte = bytes[i];
        if (after_zero_) {
            after_zero_ = false;
            if (byte == f10_scan_code) {
                // The lone 0 pushed a step earlier belongs to the F10, so it goes before the copy.
                // The whole F10 is put back afterwards: with '1' F10 '2' F10, the second copy
                // holds '1' F10 '2'.
                all_.pop_back();
                before_f10_ = all_;
                f10 = true;
                all_.push_back(Key{0, byte});
                continue;
            }
            all_.back().push_back(byte);
            continue;
        }
        // A 0 is stored at once as an unfinished key; the next byte completes it.
        all_.push_back(Key{byte});
        after_zero_ = byte == 0;
    }
    return f10;
}

}  // namespace frontends::common
