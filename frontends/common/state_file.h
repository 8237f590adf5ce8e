#pragma once
// What --again types: the keys typed on the form in the last run, up to its F10, kept in
// $XDG_STATE_HOME/filtresp/form-keys (~/.local/state/filtresp/form-keys without it). The
// file is a key script after one line that names it.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "frontends/common/key_script.h"
#include "platform/settings.h"

namespace frontends::common {

// Empty when the environment names no home for it (neither XDG_STATE_HOME nor HOME).
std::optional<std::filesystem::path> state_file_path(const vpc::Environment& environment);

struct StateResult {
    std::optional<std::vector<Key>> keys;
    std::string error;  // one line: missing, unreadable or damaged, with the path
};

StateResult read_state_file(const std::filesystem::path& path);

std::string state_file_text(const std::vector<Key>& keys);

// Through a new file renamed over the old one, so a reader never meets half a file and a
// FIFO or a link planted at the path is replaced, never written through. False when it
// could not be kept; nothing else happens then.
bool write_state_file(const std::filesystem::path& path, const std::vector<Key>& keys) noexcept;

// Turns the keys a run hands the program into the keys typed on its form: everything
// before its F10. That is the last F10 before the plots: one F10 may have closed the
// help screen, and a failed graphics start shows no plot at all.
class FormKeyRecorder {
public:
    // True when these bytes hold an F10; keys() are then those before it.
    bool feed(const std::uint8_t* bytes, std::size_t count);
    void stop() noexcept { stopped_ = true; }  // the plots are up: the form is over
    const std::vector<Key>& keys() const noexcept { return before_f10_; }
    bool stopped() const noexcept { return stopped_; }

private:
    std::vector<Key> all_;
    std::vector<Key> before_f10_;
    bool after_zero_ = false;  // the last byte was the 0 before a scan code
    bool stopped_ = false;
};

}  // namespace frontends::common
