#pragma once
// The few system calls on the terminal that several parts share.
#include <cstdint>
#include <string_view>

#include "frontends/terminal/key_decoder.h"

namespace vpc::terminal {

// Writes everything, retrying after signals and short writes; false once the terminal
// refuses (hung up). Safe in a signal handler.
bool write_all(int fd, std::string_view bytes) noexcept;

std::int64_t monotonic_ms() noexcept;

struct WindowSize {
    int columns = 0;
    int rows = 0;
    PixelSize text_area;  // zero when the terminal does not say
};

WindowSize window_size_of(int fd) noexcept;

}  // namespace vpc::terminal
