#pragma once
// The few system calls on the terminal that several parts share.
#include <cstdint>
#include <string_view>

#include "host/clock.h"
#include "host/fd_io.h"
#include "platform/display.h"

namespace frontends::tty {

using host::write_all;

struct WindowSize {
    int columns = 0;
    int rows = 0;
    vpc::PixelSize text_area;  // zero when the terminal does not say
};

// As the terminal says, within what a real screen has (screen_limits.h).
WindowSize window_size_of(int fd) noexcept;

}  // namespace frontends::tty
