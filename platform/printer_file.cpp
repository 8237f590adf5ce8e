#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <span>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/bounded_wait.h"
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

// Another run appending to the same file (two programs sharing prn.pcl or the keep
// file) holds the lock for its job; waiting for it is bounded like any other wait.
host::Waited lock_for_job(int fd, std::int64_t deadline_ms, const host::Interruption& interruption) {
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return host::Waited::ready;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return host::Waited::ready;  // a file system without locks
        if (now_ms() >= deadline_ms) return host::Waited::timed_out;
        // flock has no descriptor to poll: look again every 10 ms.
        if (host::wait_for({}, std::min(deadline_ms, now_ms() + 10), interruption) ==
            host::Waited::interrupted)
            return host::Waited::interrupted;
    }
}

}  // namespace

Delivery append_whole(const std::string& path, std::string_view job, const AppendOptions& options,
                      std::uint64_t& system_writes) noexcept {
    const int fd = open_for_append(path, options.follow_links);
    if (fd < 0) return {false, open_failure(path, errno, options.follow_links)};

    struct stat status {};
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    std::string_view rest = job;
    std::string failure;
    const host::Interruption none;
    const host::Interruption& interruption = options.interruption != nullptr ? *options.interruption : none;
    std::int64_t deadline = now_ms() + options.stall_timeout_ms;
    const host::Waited locked = regular ? lock_for_job(fd, deadline, interruption) : host::Waited::ready;
    if (locked == host::Waited::timed_out)
        failure =
            "another program held " + path + " for " + std::to_string(options.stall_timeout_ms / 1000) + " s";
    else if (locked == host::Waited::interrupted)
        failure = interrupted_reason;
    // Where this job's bytes begin and end, as the writes found the file's end: a size
    // taken before them would miss what another program appended in between.
    off_t job_start = -1;
    off_t job_end = -1;
    while (failure.empty() && !rest.empty()) {
        const ssize_t written = ::write(fd, rest.data(), rest.size());
        ++system_writes;
        if (written > 0) {
            if (regular) {
                job_end = ::lseek(fd, 0, SEEK_CUR);
                if (job_start < 0) job_start = job_end - written;
            }
            rest.remove_prefix(static_cast<std::size_t>(written));
            deadline = now_ms() + options.stall_timeout_ms;
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd out{fd, POLLOUT, 0};
            const host::Waited waited = host::wait_for(std::span(&out, 1), deadline, interruption);
            if (waited == host::Waited::ready) continue;
            failure =
                waited == host::Waited::interrupted
                    ? std::string(interrupted_reason)
                    : path + " took no byte for " + std::to_string(options.stall_timeout_ms / 1000) + " s";
            break;
        }
        failure = "cannot write " + path + ": " +
                  (written == 0 ? std::string("nothing taken") : system_reason(errno));
        break;
    }
    if (!failure.empty()) {
        const std::size_t taken = job.size() - rest.size();
        // Cut back only while the job is still the file's end: a program that appends
        // without the lock (cat >> prn.pcl) keeps what it wrote after the job's bytes.
        struct stat now {};
        const bool job_is_last =
            regular && job_start >= 0 && ::fstat(fd, &now) == 0 && now.st_size == job_end;
        if (job_is_last) {
            while (::ftruncate(fd, job_start) != 0 && errno == EINTR) {
            }
        } else if (taken > 0) {
            failure += " after " + std::to_string(taken) + " of " + std::to_string(job.size()) + " bytes";
        }
    }
    // Unlocked first: the lock must not outlive the job, whatever close says.
    if (regular) ::flock(fd, LOCK_UN);
    // A deferred write error (a network or FUSE file system) only shows at close: the
    // job may be in the file or not, so it counts as not delivered and is kept.
    if (::close(fd) != 0 && errno != EINTR && failure.empty())
        failure = "cannot write " + path + ": " + system_reason(errno);
    return {failure.empty(), failure};
}

}  // namespace internal

namespace {

class FileDestination final : public vpc::PrinterDestination {
public:
    FileDestination(const PrinterSetting& setting, host::Interruption interruption)
        : path_(setting.target),
          interruption_(std::move(interruption)),
          options_{setting.named, setting.timeout_ms, &interruption_} {}

    // Opened for each job: a file removed or a device replugged between jobs is found
    // again, and a destination that failed is tried afresh.
    Delivery deliver(std::string_view job) noexcept override {
        return internal::append_whole(path_, job, options_, writes_);
    }
    std::string where() const override { return path_; }
    std::uint64_t system_writes() const noexcept override { return writes_; }

private:
    std::string path_;
    host::Interruption interruption_;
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

std::unique_ptr<PrinterDestination> file_destination(const PrinterSetting& setting,
                                                     host::Interruption interruption) {
    return std::make_unique<FileDestination>(setting, std::move(interruption));
}

std::unique_ptr<PrinterDestination> platform_destination(const PrinterSetting& setting) {
    if (setting.kind == PrinterKind::file) return file_destination(setting);
    return std::make_unique<UnreachableDestination>(setting);
}

}  // namespace vpc
