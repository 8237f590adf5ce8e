#include "frontends/common/type_ahead.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "host/fd_io.h"

namespace frontends::common {

TypeAheadFrontend::TypeAheadFrontend(vpc::Frontend& inner, const std::vector<Key>& type_ahead,
                                     std::optional<std::filesystem::path> state_file)
    : inner_(inner), pending_(type_ahead), state_file_(std::move(state_file)) {}

TypeAheadFrontend::~TypeAheadFrontend() { finish_keeping(); }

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

// The process ends in either: the state is on the disk before it does.
void TypeAheadFrontend::input_ended(const vpc::RunEnd& end) noexcept {
    finish_keeping();
    inner_.input_ended(end);
    std::abort();  // a front end whose input_ended returns has broken its promise
}

void TypeAheadFrontend::release(const vpc::RunEnd& end) noexcept {
    finish_keeping();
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
    if (state_file_) keep_form_keys();
    if (form_kept_) form_kept_(recorder_.keys());
}

// The write waits for the disk (the file and its folder synced), milliseconds the plots
// need not wait for: it goes on beside the run, one at a time so that the last F10's
// keys are the ones kept, and the run waits for it only where it ends.
void TypeAheadFrontend::keep_form_keys() {
    finish_keeping();
    // Signals stay the main thread's: its waits are the ones they must end.
    sigset_t all{};
    sigset_t before{};
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    try {
        keeping_ =
            std::thread([path = *state_file_, keys = recorder_.keys()] { write_state_file(path, keys); });
    } catch (...) {
        // No thread (or no memory for the copies) to be had: written here, as before.
        write_state_file(*state_file_, recorder_.keys());
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void TypeAheadFrontend::finish_keeping() noexcept {
    if (keeping_.joinable()) keeping_.join();
}

}  // namespace frontends::common
