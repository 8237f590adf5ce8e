#pragma once
// The destinations' bounded waits count on the host's one clock, and all use one wait.
#include <poll.h>

#include <cstdint>
#include <span>

#include "host/clock.h"
#include "printing/destinations/destinations.h"

namespace printing {

using host::left_ms;
using host::now_ms;

enum class Waited { ready, timed_out, interrupted };

// poll() on fds until one of them has an event (their revents say which), the deadline
// passes, or the person wants to stop. A signal's EINTR is no reason to stop waiting.
Waited wait_for(std::span<pollfd> fds, std::int64_t deadline_ms, const Interruption& interruption) noexcept;

// The reason a printout gives up on the person's wish.
inline constexpr const char* interrupted_reason = "the program was ended before the printer had the job";

}  // namespace printing
