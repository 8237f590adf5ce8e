#pragma once
// The destinations' bounded waits count on the host's one clock.
#include "host/clock.h"

namespace printing {

using host::left_ms;
using host::now_ms;

}  // namespace printing
