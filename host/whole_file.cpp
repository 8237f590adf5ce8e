#include "host/whole_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>

#include "host/fd_io.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// A link chain longer than this is a loop, as the kernel's own limit counts it.
constexpr int max_link_hops = 40;
// Room in a 255-byte name for the dot and the suffix an aside adds.
constexpr std::size_t max_stem_bytes = 200;

std::string system_error(int error) { return std::strerror(error); }

fs::path folder_of(const fs::path& path) {
    const fs::path parent = path.parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

// Six letters or digits no other run is likely to pick: the kernel's random bytes, or
// the clock when they cannot be had (a create with O_EXCL still refuses a clash).
std::string random_suffix() {
    constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[6] = {};
    if (::getentropy(bytes, sizeof bytes) != 0) {
        auto ticks = static_cast<unsigned long long>(
            std::chrono::steady_clock::now().time_since_epoch().count() ^ ::getpid());
        for (auto& byte : bytes) {
            byte = static_cast<unsigned char>(ticks);
            ticks = ticks * 6364136223846793005ULL + 1442695040888963407ULL;
            ticks ^= ticks >> 29;
        }
    }
    std::string suffix;
    for (const unsigned char byte : bytes) suffix += letters[byte % letters.size()];
    return suffix;
}

// A new file of ours in folder, ".stem.XXXXXX": the kernel applies the umask to its
// 0666 and O_EXCL makes sure nothing planted there (a link, a FIFO) is opened instead.
int open_new(const fs::path& folder, const std::string& stem, fs::path& name) {
    const std::string hidden = "." + stem.substr(0, max_stem_bytes) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = folder / (hidden + random_suffix());
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// The name at the end of a chain of links, each relative one read from the folder that
// holds it; the path itself when it is no link.
std::optional<fs::path> link_end(fs::path path, int& error) {
    for (int hop = 0; hop < max_link_hops; ++hop) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
        std::error_code failure;
        const fs::path target = fs::read_symlink(path, failure);
        if (failure) {
            error = failure.value();
            return std::nullopt;
        }
        path = target.is_absolute() ? target : folder_of(path) / target;
    }
    error = ELOOP;
    return std::nullopt;
}

const char* kind_of(mode_t mode) {
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// The folder's entry for the new name on the disk too; a folder that cannot be synced
// (some network file systems) still holds the name, which is all a later reader needs.
void sync_folder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// bytes in a new file beside target, for a rename or link into place. shown is the path
// the caller knows, for the reason; mode, when given, the permission bits to take.
FileWrite write_aside(const fs::path& target, const fs::path& shown, std::string_view bytes,
                      std::optional<mode_t> mode, bool durable, fs::path& aside) {
    const fs::path folder = folder_of(target);
    const int fd = open_new(folder, target.filename().string(), aside);
    if (fd < 0) return {false, "cannot write in " + folder.string() + ": " + system_error(errno)};
    errno = 0;
    // EINVAL from fsync: a file system that has nothing to sync (some FUSE ones).
    bool ok = write_all(fd, bytes) && (!mode || ::fchmod(fd, *mode) == 0) &&
              (!durable || ::fsync(fd) == 0 || errno == EINVAL);
    int error = errno;
    // A deferred write error (a network or FUSE file system) only shows at close.
    if (::close(fd) != 0 && ok && errno != EINTR) {
        ok = false;
        error = errno;
    }
    if (ok) return {true, {}};
    ::unlink(aside.c_str());
    // write() taking nothing without an error only happens when no byte fits.
    return {false, "cannot write " + shown.string() + ": " + system_error(error != 0 ? error : ENOSPC)};
}

// One call that refuses a taken name; false with EINVAL where the file system or the C
// library has none, for link() to do it.
bool rename_if_new([[maybe_unused]] const fs::path& from, [[maybe_unused]] const fs::path& to, int& error) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    error = errno;
#else
    error = EINVAL;
#endif
    return false;
}

}  // namespace

FileWrite replace_file(const fs::path& path, std::string_view bytes, const ReplaceOptions& options) noexcept {
    try {
        fs::path target = path;
        if (options.follow_link) {
            int error = 0;
            const auto end = link_end(path, error);
            if (!end) return {false, "cannot write " + path.string() + ": " + system_error(error)};
            target = *end;
        }
        struct stat status {};
        const bool exists = ::lstat(target.c_str(), &status) == 0;
        if (exists && options.regular_only && !S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode))
            return {false, path.string() + " is " + kind_of(status.st_mode) + ", never replaced by a file"};
        std::optional<mode_t> mode;
        if (exists && S_ISREG(status.st_mode)) mode = status.st_mode & 0777;

        fs::path aside;
        FileWrite written = write_aside(target, path, bytes, mode, options.durable, aside);
        if (!written.written) return written;
        if (::rename(aside.c_str(), target.c_str()) != 0) {
            const int error = errno;
            ::unlink(aside.c_str());
            return {false, "cannot put " + path.string() + " in place: " + system_error(error)};
        }
        if (options.durable) sync_folder(folder_of(target));
        return {true, {}};
    } catch (...) {
        // Only allocation throws here; these few letters fit in the string itself.
        return {false, "out of memory"};
    }
}

FileWrite create_file(const fs::path& path, std::string_view bytes, bool durable) noexcept {
    try {
        fs::path aside;
        FileWrite written = write_aside(path, path, bytes, std::nullopt, durable, aside);
        if (!written.written) return written;
        int error = 0;
        bool placed = rename_if_new(aside, path, error);
        if (!placed && (error == EINVAL || error == ENOSYS)) {
            placed = ::link(aside.c_str(), path.c_str()) == 0;
            error = errno;
            ::unlink(aside.c_str());
        } else if (!placed) {
            ::unlink(aside.c_str());
        }
        if (placed) {
            if (durable) sync_folder(folder_of(path));
            return {true, {}};
        }
        if (error == EEXIST) return {false, {}};
        return {false, "cannot make " + path.string() + ": " + system_error(error)};
    } catch (...) {
        return {false, "out of memory"};
    }
}

void ignore_write_signals() noexcept {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
    sigaction(SIGXFSZ, &ignore, nullptr);
}

fs::path create_own_file(const fs::path& folder, const std::string& stem, std::string& reason) noexcept {
    try {
        fs::path name;
        const int fd = open_new(folder, stem, name);
        if (fd < 0) {
            reason = "cannot write in " + folder.string() + ": " + system_error(errno);
            return {};
        }
        ::close(fd);
        return name;
    } catch (...) {
        reason = "out of memory";
        return {};
    }
}

}  // namespace host
