#pragma once
// A CUPS scheduler of the test's own: Debian's cupsd started with its configuration, its
// spool and its socket in a folder of its own, so no system service or queue is touched.
// One queue, "raw", is the default: it passes jobs through unchanged (CUPS's own
// pass-through filter, as a raw queue to a file has none to run) to a file: device.
#include <filesystem>
#include <string>

#include <sys/types.h>

namespace printing_test {

class CupsDaemon {
public:
    CupsDaemon();  // never throws: check started()
    ~CupsDaemon();
    CupsDaemon(const CupsDaemon&) = delete;
    CupsDaemon& operator=(const CupsDaemon&) = delete;

    bool installed() const { return installed_; }
    bool started() const { return pid_ > 0 && error_.empty(); }
    const std::string& error() const { return error_; }  // why it did not start
    std::string socket() const { return (folder_ / "cups.sock").string(); }
    std::filesystem::path output() const { return folder_ / "out" / "out.prn"; }
    // The device file's bytes once they reach size, or what it has after timeout_ms.
    std::string wait_for_output(std::size_t size, int timeout_ms) const;

private:
    std::filesystem::path folder_;
    pid_t pid_ = -1;
    bool installed_ = false;
    std::string error_;
};

}  // namespace printing_test
