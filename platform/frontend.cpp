#include "platform/frontend.h"

#include <unistd.h>

#include "host/fd_io.h"

namespace vpc {

void report_run_end(std::string_view program, const RunEnd& end) noexcept {
    try {
        std::string lines;
        if (!end.graphics_failure.empty())
            lines.append(program).append(": graphics: ").append(end.graphics_failure).append("\n");
        if (!end.undelivered.empty()) lines.append(program).append(": ").append(end.undelivered).append("\n");
        if (!lines.empty()) host::write_all(STDERR_FILENO, lines);
    } catch (...) {
        // Out of memory while ending: nothing more can be said.
    }
}

}  // namespace vpc
