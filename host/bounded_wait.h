#pragma once
// Every wait on something outside the program (a printer, a server, another program
// holding a file) is bounded by a deadline and gives way to the person's wish to stop.
#include <poll.h>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace host {

// How the person's wish to stop reaches a wait: the descriptors that become readable
// when it may have come (a signal's wake-up, a key), and the question whether it did,
// which takes in what made them readable. None given: only the deadline ends a wait.
struct Interruption {
    std::vector<int> fds;
    std::function<bool()> requested;
};

enum class Waited { ready, timed_out, interrupted };

// poll() on fds until one of them has an event (their revents say which), the deadline
// passes, or the person wants to stop. A signal's EINTR is no reason to stop waiting.
// No fds: a pause until the deadline that the person can cut short.
Waited wait_for(std::span<pollfd> fds, std::int64_t deadline_ms, const Interruption& interruption) noexcept;

}  // namespace host
