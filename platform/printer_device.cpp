#include "platform/printer_device.h"

#include <cerrno>
#include <csignal>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace vpc {

namespace {

// A printer's own buffer: a graphics job is tens of thousands of small writes, and
// passing each one to the system would cost a call apiece.
constexpr std::size_t hold_limit_bytes = 64 * 1024;

int open_for_append(const std::string& path) noexcept {
    for (;;) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EINTR) return fd;
    }
}

}  // namespace

// A printer that goes away (a closed pipe) must cost its bytes, not the machine: with
// SIGPIPE ignored, the write fails with EPIPE and flush() drops the rest.
PrinterPort::PrinterPort(std::string destination_path) : destination_(std::move(destination_path)) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

PrinterPort::~PrinterPort() {
    flush();
    if (fd_ >= 0) ::close(fd_);
}

void PrinterPort::write(std::string_view bytes) noexcept {
    held_.append(bytes);
    if (held_.size() >= hold_limit_bytes) flush();
}

// The destination is opened at the first flush with bytes, so a run that never prints
// creates no file; a destination that cannot be opened is tried again next time.
void PrinterPort::flush() noexcept {
    if (held_.empty()) return;
    if (fd_ < 0) fd_ = open_for_append(destination_);
    std::string_view rest = held_;
    while (fd_ >= 0 && !rest.empty()) {
        const ssize_t written = ::write(fd_, rest.data(), rest.size());
        ++system_writes_;
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    held_.clear();
}

}  // namespace vpc
