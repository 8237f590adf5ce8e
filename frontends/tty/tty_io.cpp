/*
 * Asks the kernel for a terminal's size in cells and in pixels, each held to the screen limits.
 */
#include "frontends/tty/tty_io.h"

#include "frontends/tty/screen_limits.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace frontends::tty {

WindowSize window_size_of(int fd) noexcept {
    winsize size{};
    // A descriptor that is no terminal fails here and gives zero columns and rows.
    if (ioctl(fd, TIOCGWINSZ, &size) != 0) return {};
    return {std::min<int>(size.ws_col, largest_screen_columns),
            std::min<int>(size.ws_row, largest_screen_rows),
            within_a_screen({size.ws_xpixel, size.ws_ypixel})};
}

}  // namespace frontends::tty
