#pragma once
// The destinations' bounded waits count on the host's one clock, and all use its one wait.
#include "host/bounded_wait.h"
#include "host/clock.h"
#include "printing/destinations/destinations.h"

namespace printing {

using host::left_ms;
using host::now_ms;
using host::wait_for;
using host::Waited;

using vpc::interrupted_reason;

}  // namespace printing
