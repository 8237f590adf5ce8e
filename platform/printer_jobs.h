#pragma once
// What a printer job meets below the printer port, as front ends and the destinations
// library see it: the destination a job goes to, what became of it, and the run's log.
// The printer port itself is printer_device.h, inside the machine.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/bounded_wait.h"
#include "platform/settings.h"

namespace vpc {

struct Delivery {
    bool delivered = false;
    std::string reason;  // why not, for people: "No space left on device"
};

// Where the jobs go. The platform has the file destination; the others (CUPS, network
// printers, PDF, PNG, commands) live in a library of their own that native front ends
// link, so that the platform builds wherever a file system does.
class PrinterDestination {
public:
    virtual ~PrinterDestination() = default;
    // Takes one job whole or not at all, and never waits longer than its bounded wait.
    virtual Delivery deliver(std::string_view job) noexcept = 0;
    virtual std::string where() const = 0;  // "prn.pcl", "CUPS queue office", ...
    virtual std::uint64_t system_writes() const noexcept { return 0; }
};

// The reason a job gives up on the person's wish to stop, whatever its destination.
inline constexpr const char* interrupted_reason = "the program was ended before the printer had the job";

// A path: appended to the file or device (the default, prn.pcl in the current folder).
// Its waits (a FIFO or device that takes no byte, another program holding the file's
// lock) give way to the interruption.
std::unique_ptr<PrinterDestination> file_destination(const PrinterSetting& setting,
                                                     host::Interruption interruption = {});
// What the platform alone can do with a setting: a file for a path; for the kinds that
// need the destinations library, a destination that keeps every job and says why.
std::unique_ptr<PrinterDestination> platform_destination(const PrinterSetting& setting);

// What became of one job, as a front end hears of it.
struct PrintOutcome {
    int number = 0;  // 1 for the run's first job
    bool delivered = false;
    std::size_t bytes = 0;
    std::string where;    // the destination
    std::string reason;   // not delivered: why
    std::string kept_in;  // not delivered: the file that holds the job ("" when it could not be kept)
    std::string keep_error;
};

// "Printout 2 went to CUPS queue office", "Printout 3 did not reach prn.pcl; kept in
// prn-undelivered.pcl": what a front end with room outside the PC's screen shows.
std::string printout_note(const PrintOutcome& outcome);

// The run's printouts, for the one line a front end writes once its display is normal.
class PrintLog {
public:
    void record(const PrintOutcome& outcome);
    int delivered() const noexcept { return delivered_; }
    int undelivered() const noexcept { return undelivered_; }
    // "2 of 3 printouts did not reach socket://printer:9100 (Connection refused); kept in
    // /home/me/prn-undelivered.pcl"; empty when every printout arrived.
    std::string undelivered_line() const;

private:
    int delivered_ = 0;
    int undelivered_ = 0;
    std::string where_;
    std::vector<std::string> reasons_;  // distinct, in the order met
    std::string kept_in_;
    std::string keep_error_;
    int not_kept_ = 0;
};

}  // namespace vpc
