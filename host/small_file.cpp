/*
 * Opens a path once, checks the opened descriptor and reads it into a string within the bound.
 * Each outcome is told through one SmallFile: bytes is set only when the whole read succeeded,
 * otherwise failure names the cause, with errno where a system call gave one. A guard object
 * closes the descriptor on every return after the open.
 */
#include "host/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace host {
namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    // Not copyable, because two owners would close the same number twice, and by then it may
    // belong to another file.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

std::string SmallFile::error_text() const {
    return std::error_code(error, std::generic_category()).message();
}

SmallFile read_small_file(const std::string& path, std::size_t max_bytes) {
    SmallFile file;
    const auto failed = [&](SmallFileFailure failure, int error = 0) {
        file.failure = failure;
        file.error = error;
        return file;
    };
    int fd;
    do fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        return failed(
            error == ENOENT || error == ENOTDIR ? SmallFileFailure::missing : SmallFileFailure::system,
            error);
    }
    const Descriptor descriptor(fd);
    struct stat status {};
    if (::fstat(fd, &status) != 0) return failed(SmallFileFailure::system, errno);
    if (S_ISDIR(status.st_mode)) return failed(SmallFileFailure::folder);
    if (!S_ISREG(status.st_mode)) return failed(SmallFileFailure::not_regular);
    file.size = static_cast<std::uintmax_t>(status.st_size);
    if (file.size > max_bytes) return failed(SmallFileFailure::too_large);

    // Files in /proc say 0 and hold more: the bound is kept by what is read.
    std::string bytes(max_bytes + 1, '\0');
    std::size_t got = 0;
    // The buffer has one byte more than allowed: with max_bytes 10, ten bytes and then the end
    // pass, while an eleventh shows the file is too large.
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failed(SmallFileFailure::system, errno);
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got > max_bytes) {
        file.size = got;
        return failed(SmallFileFailure::too_large);
    }
    // Cuts off the zero bytes the buffer was filled with.
    bytes.resize(got);
    file.size = got;
    file.bytes = std::move(bytes);
    return file;
}

}  // namespace host
