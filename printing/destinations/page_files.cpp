#include "printing/destinations/page_files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace printing {

namespace {

std::string folder_of(const std::string& path) {
    const auto parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? "." : parent.string();
}

// A new file beside path holding bytes, for a rename or link into place; "" on failure.
std::string write_aside(const std::string& path, const std::string& bytes, std::string& reason) {
    std::string aside = folder_of(path) + "/.filtresp-XXXXXX";
    const int fd = ::mkostemp(aside.data(), O_CLOEXEC);
    if (fd < 0) {
        reason = "cannot write in " + folder_of(path) + ": " + std::strerror(errno);
        return {};
    }
    std::string_view rest = bytes;
    while (!rest.empty()) {
        const ssize_t written = ::write(fd, rest.data(), rest.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            reason = "cannot write in " + folder_of(path) + ": " +
                     (written == 0 ? std::string("nothing taken") : std::strerror(errno));
            ::close(fd);
            ::unlink(aside.c_str());
            return {};
        }
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    // As a file the program created itself would have: mkostemp's 0600 is for the aside.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    if (::close(fd) != 0) {
        reason = "cannot write in " + folder_of(path) + ": " + std::strerror(errno);
        ::unlink(aside.c_str());
        return {};
    }
    return aside;
}

}  // namespace

JobPages render_job(std::string_view job) {
    printing::Rendered rendered = printing::render(job);
    if (!rendered.ok()) return {{}, "the job is not a printout this program can draw: " + rendered.error};
    return {std::move(rendered.pages), {}};
}

vpc::Delivery replace_whole(const std::string& path, const std::string& bytes) {
    std::string reason;
    // A link named as the file is the user's: the file it names is the one replaced.
    std::error_code ignored;
    const std::string target = std::filesystem::is_symlink(path, ignored)
                                   ? std::filesystem::canonical(path, ignored).string()
                                   : path;
    const std::string aside = write_aside(target.empty() ? path : target, bytes, reason);
    if (aside.empty()) return {false, reason};
    if (::rename(aside.c_str(), (target.empty() ? path : target).c_str()) != 0) {
        reason = "cannot put " + path + " in place: " + std::strerror(errno);
        ::unlink(aside.c_str());
        return {false, reason};
    }
    return {true, {}};
}

bool create_whole(const std::string& path, const std::string& bytes, std::string& reason) {
    const std::string aside = write_aside(path, bytes, reason);
    if (aside.empty()) return false;
    const bool linked = ::link(aside.c_str(), path.c_str()) == 0;
    const int error = errno;
    ::unlink(aside.c_str());
    if (!linked && error != EEXIST) reason = "cannot make " + path + ": " + std::strerror(error);
    return linked;
}

}  // namespace printing
