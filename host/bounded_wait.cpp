/*
 * Polls the caller's descriptors and the interruption's in one copied array, the caller's first,
 * so that a single index splits the two groups.
 */
#include "host/bounded_wait.h"

#include <cerrno>

#include "host/clock.h"

namespace host {

Waited wait_for(std::span<pollfd> fds, std::int64_t deadline_ms, const Interruption& interruption) noexcept {
    const bool watched = interruption.requested && !interruption.fds.empty();
    // Asked first: the signal or key may have come before this wait, its wake-up taken.
    if (watched && interruption.requested()) return Waited::interrupted;
    std::vector<pollfd> all(fds.begin(), fds.end());
    if (watched)
        for (const int fd : interruption.fds) all.push_back({fd, POLLIN, 0});
    for (;;) {
        for (pollfd& one : all) one.revents = 0;
        const int ready = ::poll(all.data(), all.size(), left_ms(deadline_ms));
        if (ready < 0 && errno != EINTR) return Waited::timed_out;
        // A signal counts as a wake-up too, since it may carry the wish to stop.
        bool woken = ready < 0;
        for (std::size_t i = fds.size(); i < all.size(); ++i) woken = woken || all[i].revents != 0;
        // Comes before the caller's events are looked at: when both arrive in one poll, the stop
        // wins.
        if (watched && woken && interruption.requested()) return Waited::interrupted;
        bool any = false;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            fds[i].revents = all[i].revents;
            any = any || fds[i].revents != 0;
        }
        if (any) return Waited::ready;
        // Nothing ready and time still left: poll again for the rest.
        if (ready == 0 && left_ms(deadline_ms) == 0) return Waited::timed_out;
    }
}

}  // namespace host
