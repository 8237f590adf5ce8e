#pragma once
// Appending one job to a file or device, whole or not at all, within a bounded wait.
#include <cstdint>
#include <string>
#include <string_view>

#include "host/bounded_wait.h"
#include "platform/printer_jobs.h"

namespace vpc::internal {

struct AppendOptions {
    bool follow_links = true;  // false: a symbolic link in the path's last place is refused
    int stall_timeout_ms = 10000;
    const host::Interruption* interruption = nullptr;  // none: only the timeout ends a wait
};

// A regular file that takes the job only in part is cut back to where the job began, so
// no reader ever meets half a job followed by the next; the file is locked (flock) for
// the job, so two programs appending to it never mix their jobs. A FIFO or device cannot
// take bytes back: the reason then says how far the job got. A write error the file
// system only reports at close counts too.
Delivery append_whole(const std::string& path, std::string_view job, const AppendOptions& options,
                      std::uint64_t& system_writes) noexcept;

}  // namespace vpc::internal
