#pragma once
// The most a real screen has. What a terminal says about its size (its pixel-size
// answer, the window size) is taken up to these and no further: a broken or hostile
// answer of 100000 pixels must not make a picture that cannot be allocated.
#include <algorithm>

#include "platform/display.h"

namespace frontends::tty {

constexpr int largest_screen_px = 7680;  // an 8K monitor's width, on either side
// 7680 pixels in a font 4 pixels wide; rows as many as in a font 8 pixels tall.
constexpr int largest_screen_columns = 1920;
constexpr int largest_screen_rows = 960;

// Zero stays zero: the terminal did not say.
constexpr vpc::PixelSize within_a_screen(vpc::PixelSize size) noexcept {
    return {std::clamp(size.width_px, 0, largest_screen_px),
            std::clamp(size.height_px, 0, largest_screen_px)};
}

}  // namespace frontends::tty
