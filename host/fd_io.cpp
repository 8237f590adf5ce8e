/*
 * Loops on write() until no bytes are left, so empty input succeeds without a call.
 */
#include "host/fd_io.h"

#include <unistd.h>

#include <cerrno>

namespace host {

bool write_all(int fd, std::string_view bytes) noexcept {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // Zero sets no errno, and retrying it could spin for ever.
        if (written == 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace host
