/*
 * Reads the monotonic clock in whole milliseconds and asks the terminal for its window size; when
 * that request fails, the size comes back as all zeros.
 */
#include "frontends/terminal/tty_io.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace vpc::terminal {

std::int64_t monotonic_ms() noexcept {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

WindowSize window_size_of(int fd) noexcept {
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) != 0) return {};
    return {size.ws_col, size.ws_row, {size.ws_xpixel, size.ws_ypixel}};
}

}  // namespace vpc::terminal
