#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/clock.h"
#include "platform/internal/whole_append.h"

namespace vpc {

namespace internal {

namespace {

std::string system_reason(int error) { return std::strerror(error); }

using host::now_ms;

// Non-blocking, so that neither a FIFO without a reader (ENXIO at once) nor a device
// that never takes a byte can hold the machine: every wait is a poll with a deadline.
int open_for_append(const std::string& path, bool follow_links) {
    int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    if (!follow_links) flags |= O_NOFOLLOW;
    for (;;) {
        const int fd = ::open(path.c_str(), flags, 0666);
        if (fd >= 0 || errno != EINTR) return fd;
    }
}

std::string open_failure(const std::string& path, int error, bool follow_links) {
    if (error == ENXIO) return "no program reads from " + path;
    if (error == ELOOP && !follow_links)
        return path + " is a symbolic link, which the default printer file is never followed through";
    return "cannot open " + path + ": " + system_reason(error);
}

}  // namespace

Delivery append_whole(const std::string& path, std::string_view job, const AppendOptions& options,
                      std::uint64_t& system_writes) noexcept {
    const int fd = open_for_append(path, options.follow_links);
    if (fd < 0) return {false, open_failure(path, errno, options.follow_links)};

    struct stat before {};
    const bool regular = ::fstat(fd, &before) == 0 && S_ISREG(before.st_mode);
    std::string_view rest = job;
    std::string failure;
    std::int64_t deadline = now_ms() + options.stall_timeout_ms;
    while (!rest.empty()) {
        const ssize_t written = ::write(fd, rest.data(), rest.size());
        ++system_writes;
        if (written > 0) {
            rest.remove_prefix(static_cast<std::size_t>(written));
            deadline = now_ms() + options.stall_timeout_ms;
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const std::int64_t left = deadline - now_ms();
            pollfd out{fd, POLLOUT, 0};
            if (left > 0 && (::poll(&out, 1, static_cast<int>(left)) >= 0 || errno == EINTR)) continue;
            failure = path + " took no byte for " + std::to_string(options.stall_timeout_ms / 1000) + " s";
            break;
        }
        failure = "cannot write " + path + ": " +
                  (written == 0 ? std::string("nothing taken") : system_reason(errno));
        break;
    }
    if (!failure.empty()) {
        const std::size_t taken = job.size() - rest.size();
        if (regular) {
            while (::ftruncate(fd, before.st_size) != 0 && errno == EINTR) {
            }
        } else if (taken > 0) {
            failure += " after " + std::to_string(taken) + " of " + std::to_string(job.size()) + " bytes";
        }
    }
    ::close(fd);
    return {failure.empty(), failure};
}

}  // namespace internal

namespace {

class FileDestination final : public vpc::PrinterDestination {
public:
    explicit FileDestination(const PrinterSetting& setting)
        : path_(setting.target), options_{setting.named, setting.timeout_ms} {}

    // Opened for each job: a file removed or a device replugged between jobs is found
    // again, and a destination that failed is tried afresh.
    Delivery deliver(std::string_view job) noexcept override {
        return internal::append_whole(path_, job, options_, writes_);
    }
    std::string where() const override { return path_; }
    std::uint64_t system_writes() const noexcept override { return writes_; }

private:
    std::string path_;
    internal::AppendOptions options_;
    std::uint64_t writes_ = 0;
};

class UnreachableDestination final : public vpc::PrinterDestination {
public:
    explicit UnreachableDestination(const PrinterSetting& setting) : where_(setting.where()) {}
    Delivery deliver(std::string_view) noexcept override {
        return {false, "this front end cannot reach " + where_};
    }
    std::string where() const override { return where_; }

private:
    std::string where_;
};

}  // namespace

std::unique_ptr<PrinterDestination> file_destination(const PrinterSetting& setting) {
    return std::make_unique<FileDestination>(setting);
}

std::unique_ptr<PrinterDestination> platform_destination(const PrinterSetting& setting) {
    if (setting.kind == PrinterKind::file) return file_destination(setting);
    return std::make_unique<UnreachableDestination>(setting);
}

}  // namespace vpc
