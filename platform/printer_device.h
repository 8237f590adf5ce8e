#pragma once
// The printer port. The bytes the program writes between two key waits are one job: the
// port holds them as a printer's buffer would and hands the whole job to its destination
// when the machine ends it (flush), before every key wait and before the program ends by
// any path. A job the destination cannot take is kept in a file in the current folder,
// and the front end is told what became of every job.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/printer_jobs.h"
#include "platform/settings.h"

namespace vpc {

class PrinterPort {
public:
    using Listener = std::function<void(const PrintOutcome&)>;

    // keep_path holds the jobs the destination did not take, in the printer's own bytes,
    // so that they can be sent on later as prn.pcl can.
    PrinterPort(std::unique_ptr<PrinterDestination> destination, std::string keep_path,
                Listener listener = {});
    ~PrinterPort();
    PrinterPort(const PrinterPort&) = delete;
    PrinterPort& operator=(const PrinterPort&) = delete;

    void write(std::string_view bytes) noexcept;
    // Ends the job: what is held goes to the destination, or into the keep file. Never
    // fatal, never longer than the destination's bounded wait.
    void flush() noexcept;

    std::string destination() const { return destination_->where(); }
    const PrintLog& log() const noexcept { return log_; }
    std::uint64_t system_writes() const noexcept { return destination_->system_writes(); }

    // A job is held whole up to this size; a program that writes more without waiting
    // for a key has it passed on in parts of this size rather than held without end.
    static constexpr std::size_t hold_limit_bytes = 16 * 1024 * 1024;

private:
    std::unique_ptr<PrinterDestination> destination_;
    Listener listener_;
    std::string keep_path_;
    std::string held_;
    PrintLog log_;
};

}  // namespace vpc
