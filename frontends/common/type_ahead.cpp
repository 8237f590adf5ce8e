#include "frontends/common/type_ahead.h"

#include <unistd.h>

#include <cstdlib>

#include "host/fd_io.h"

namespace frontends::common {

TypeAheadFrontend::TypeAheadFrontend(vpc::Frontend& inner, const std::vector<Key>& type_ahead,
                                     std::optional<std::filesystem::path> state_file)
    : inner_(inner), pending_(type_ahead), state_file_(std::move(state_file)) {}

bool TypeAheadFrontend::read_keys(vpc::KeyBytes& keys, int timeout_ms) {
    const std::size_t from = keys.size();
    // One at a time: the recording stops when the plots are presented, so an F10 typed
    // ahead for a plot screen must not reach it with the form's keys.
    if (next_pending_ < pending_.size()) {
        const Key& key = pending_[next_pending_++];
        keys.insert(keys.end(), key.begin(), key.end());
        record(keys, from);
        return true;
    }
    const bool more = inner_.read_keys(keys, timeout_ms);
    record(keys, from);
    return more;
}

void TypeAheadFrontend::input_ended(const vpc::RunEnd& end) noexcept {
    inner_.input_ended(end);
    std::abort();  // a front end whose input_ended returns has broken its promise
}

void TypeAheadFrontend::release(const vpc::RunEnd& end) noexcept {
    inner_.release(end);
    host::write_all(STDERR_FILENO, lines_at_release_);
}

void TypeAheadFrontend::present(const vpc::Display& display) {
    if (display.graphics != nullptr) recorder_.stop();
    inner_.present(display);
}

void TypeAheadFrontend::record(const vpc::KeyBytes& keys, std::size_t from) {
    if (recorder_.stopped()) return;
    const std::vector<std::uint8_t> added(keys.begin() + static_cast<std::ptrdiff_t>(from), keys.end());
    // Kept the moment an F10 arrives, again at a later one: a run that ends on a plot
    // by Ctrl-C or a signal, or at a failed graphics start, has still typed its form.
    if (!recorder_.feed(added.data(), added.size())) return;
    if (state_file_) write_state_file(*state_file_, recorder_.keys());
    if (form_kept_) form_kept_(recorder_.keys());
}

}  // namespace frontends::common
