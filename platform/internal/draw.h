#pragma once
// Pixel drawing under the graphics library: clipped lines and bitmap text into a
// framebuffer. Coordinates are screen pixels in 64 bits, so that any int a program
// passes, plus a viewport offset, is still exact here.
#include <cstdint>
#include <string_view>

#include "platform/display.h"

namespace vpc::internal {

// The pixels drawing may touch, edges included; always within the framebuffer.
struct ClipRect {
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t right = -1;
    std::int64_t bottom = -1;
};

// The line from (x1, y1) to (x2, y2), both endpoints included. Along the major axis
// (x when |dx| >= |dy|, else y) every coordinate from one end to the other gets one
// pixel; its minor coordinate is the exact line's value there rounded to the nearest
// integer, a tie going to the larger one. The set of pixels does not depend on which
// end comes first. pattern's bits, most significant first, say which pixels are drawn,
// counted along the major axis from (x1, y1). Only the pixels of that line inside clip
// are written, and the work is bounded by the clip's size, not the line's length.
// Returns whether any pixel changed.
bool draw_line(Framebuffer& framebuffer, const ClipRect& clip, std::int64_t x1, std::int64_t y1,
               std::int64_t x2, std::int64_t y2, std::uint16_t pattern, std::uint8_t colour) noexcept;

// Text in the 8x8 font (code page 437 bytes), each font pixel a size x size block.
// Horizontal text occupies a box 8 * size * length wide and 8 * size high; vertical
// text has every glyph turned 90 degrees counter-clockwise and reads upwards, the first
// character at the bottom of a box 8 * size wide and 8 * size * length high.
// The box is placed by the justification, as half-open ranges [left, left + width):
//   horiz 0: left = x          1: left = x - width / 2     2: left = x - width
//   vert  2: top = y           1: top = y - height / 2     0: top = y - height
// so right-justified text ends in column x - 1 and bottom-justified text in row y - 1.
// Only the glyphs' set pixels are written (the background shows through), inside clip.
struct TextStyle {
    int horiz = 0;
    int vert = 2;
    int direction = 0;  // 0 horizontal, 1 vertical
    int size = 1;
};

bool draw_text(Framebuffer& framebuffer, const ClipRect& clip, std::int64_t x, std::int64_t y,
               std::string_view text, const TextStyle& style, std::uint8_t colour) noexcept;

struct TextBox {
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// The box of length characters put at (x, y), as above.
constexpr TextBox text_box(std::int64_t x, std::int64_t y, std::int64_t length,
                           const TextStyle& style) noexcept {
    const std::int64_t cell = 8 * std::int64_t{style.size};
    const bool vertical = style.direction == 1;
    const std::int64_t width = vertical ? cell : cell * length;
    const std::int64_t height = vertical ? cell * length : cell;
    return {style.horiz == 0   ? x
            : style.horiz == 1 ? x - width / 2
                               : x - width,
            style.vert == 2   ? y
            : style.vert == 1 ? y - height / 2
                              : y - height,
            width, height};
}

}  // namespace vpc::internal
