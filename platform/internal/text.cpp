// Bitmap text in the 8x8 font, placed by the justification and cut at the clip.
#include <algorithm>

#include "platform/fonts.h"
#include "platform/internal/draw.h"

namespace vpc::internal {
namespace {

// Fills the part of one block that lies inside clip. The loops start and stop at the clip edges,
// so a huge block costs no more than the visible area. The pixel index is not checked, which is
// why clip must lie within the framebuffer.
bool fill_block(Framebuffer& framebuffer, const ClipRect& clip, std::int64_t left, std::int64_t top,
                std::int64_t size, std::uint8_t colour) {
    bool changed = false;
    for (std::int64_t y = std::max(top, clip.top); y < top + size && y <= clip.bottom; ++y)
        for (std::int64_t x = std::max(left, clip.left); x < left + size && x <= clip.right; ++x) {
            std::uint8_t& pixel = framebuffer.pixels[static_cast<std::size_t>(y) * framebuffer.width_px + x];
            changed |= pixel != colour;
            pixel = colour;
        }
    return changed;
}

}  // namespace

bool draw_text(Framebuffer& framebuffer, const ClipRect& clip, std::int64_t x, std::int64_t y,
               std::string_view text, const TextStyle& style, std::uint8_t colour) noexcept {
    const std::int64_t size = style.size, cell = 8 * size;
    const auto length = static_cast<std::int64_t>(text.size());
    const bool vertical = style.direction == 1;
    const auto [left, top, width, height] = text_box(x, y, length, style);

    bool changed = false;
    for (std::int64_t i = 0; i < length; ++i) {
        const std::int64_t cell_left = vertical ? left : left + i * cell;
        // Vertical text climbs from the bottom: three characters of size 1 with top 0 get cell
        // tops 16, 8 and 0.
        const std::int64_t cell_top = vertical ? top + height - (i + 1) * cell : top;
        // Cells are half-open but clip includes its edges, hence > on one side and <= on the
        // other.
        if (cell_left > clip.right || cell_left + cell <= clip.left || cell_top > clip.bottom ||
            cell_top + cell <= clip.top)
            continue;
        // The cast keeps bytes from 128 up from becoming negative indexes where char is signed.
        const auto& glyph = font_8x8[static_cast<unsigned char>(text[static_cast<std::size_t>(i)])];
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 8; ++column) {
                // The high bit of a glyph row is its leftmost pixel.
                if (((glyph[row] << column) & 0x80) == 0) continue;
                // Turned counter-clockwise: the glyph's top row becomes the cell's left
                // column, its left column the cell's bottom row.
                const int out_x = vertical ? row : column;
                const int out_y = vertical ? 7 - column : row;
                changed |= fill_block(framebuffer, clip, cell_left + out_x * size, cell_top + out_y * size,
                                      size, colour);
            }
    }
    return changed;
}

}  // namespace vpc::internal
