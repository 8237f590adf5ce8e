// Clipped lines. The visible part of a line is found by cutting its major-axis range to
// the clip rectangle and starting the rasterizer's error term exactly there, so a line
// from y = -32000 costs no more than one that starts on the screen, and its visible
// pixels are exactly those of the whole line.
#include <algorithm>
#include <utility>

#include "platform/internal/draw.h"

namespace vpc::internal {
namespace {

// Differences of two 64-bit coordinates times each other need more than 64 bits.
__extension__ typedef __int128 Wide;

Wide floor_div(Wide numerator, Wide denominator) {  // denominator > 0
    Wide q = numerator / denominator;
    if (numerator % denominator != 0 && numerator < 0) --q;
    return q;
}

bool put(Framebuffer& framebuffer, std::int64_t x, std::int64_t y, std::uint8_t colour) {
    std::uint8_t& pixel = framebuffer.pixels[static_cast<std::size_t>(y) * framebuffer.width_px + x];
    if (pixel == colour) return false;
    pixel = colour;
    return true;
}

bool pattern_bit(std::uint16_t pattern, std::int64_t distance) {
    return (pattern >> (15 - distance % 16)) & 1;
}

}  // namespace

bool draw_line(Framebuffer& framebuffer, const ClipRect& clip, std::int64_t x1, std::int64_t y1,
               std::int64_t x2, std::int64_t y2, std::uint16_t pattern, std::uint8_t colour) noexcept {
    const Wide dx = Wide{x2} - x1, dy = Wide{y2} - y1;
    const bool x_major = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    // (a, b): major and minor coordinate.
    std::int64_t a1 = x_major ? x1 : y1, b1 = x_major ? y1 : x1;
    std::int64_t a2 = x_major ? x2 : y2, b2 = x_major ? y2 : x2;
    const std::int64_t pattern_origin = a1;
    if (a1 > a2) {
        std::swap(a1, a2);
        std::swap(b1, b2);
    }
    const std::int64_t a_min = x_major ? clip.left : clip.top, a_max = x_major ? clip.right : clip.bottom;
    const std::int64_t b_min = x_major ? clip.top : clip.left, b_max = x_major ? clip.bottom : clip.right;
    const std::int64_t first = std::max(a1, a_min), last = std::min(a2, a_max);
    if (first > last) return false;

    const Wide da = Wide{a2} - a1, db = Wide{b2} - b1;
    const Wide step = 2 * da;  // b(a) = b1 + floor((2 db (a - a1) + da) / (2 da))
    Wide b = b1, remainder = 0;
    if (da != 0) {
        const Wide numerator = 2 * db * (Wide{first} - a1) + da;
        const Wide whole = floor_div(numerator, step);
        b = b1 + whole;
        remainder = numerator - whole * step;
    }
    bool changed = false;
    for (std::int64_t a = first; a <= last; ++a) {
        if (b >= b_min && b <= b_max &&
            pattern_bit(pattern, a >= pattern_origin ? a - pattern_origin : pattern_origin - a)) {
            const auto minor = static_cast<std::int64_t>(b);
            changed |= x_major ? put(framebuffer, a, minor, colour) : put(framebuffer, minor, a, colour);
        }
        // |db| <= da, so one correction per step keeps 0 <= remainder < step.
        remainder += 2 * db;
        if (remainder >= step) {
            remainder -= step;
            ++b;
        } else if (remainder < 0) {
            remainder += step;
            --b;
        }
    }
    return changed;
}

}  // namespace vpc::internal
