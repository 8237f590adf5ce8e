/*
 * Paints the text screen into a picture of colour numbers, one byte-sized cell attribute giving
 * both colours. Each cell's character picks an 8x16 glyph, and each glyph bit chooses foreground
 * or background, with the cursor drawn over it.
 */
#include "platform/text_picture.h"

#include "platform/fonts.h"

namespace vpc {

Framebuffer text_picture(const TextScreen& screen) {
    constexpr int cell_width_px = 8;
    constexpr int cell_height_px = 16;
    Framebuffer picture;
    picture.width_px = text_columns * cell_width_px;
    picture.height_px = text_rows * cell_height_px;
    picture.pixels.assign(static_cast<std::size_t>(picture.width_px) * picture.height_px, 0);

    // Rows and columns count from 1, as the screen does; pixel positions count from 0.
    for (int row = 1; row <= text_rows; ++row) {
        for (int column = 1; column <= text_columns; ++column) {
            const Cell& cell = screen.at(column, row);
            const auto& glyph = font_8x16[cell.ch];
            const std::uint8_t foreground = cell.attr & 0x0F;
            // Bit 7 is blink on a colour monitor, not a bright background.
            const std::uint8_t background = (cell.attr >> 4) & 0x07;
            const bool cursor_here = screen.cursor_shape != CursorShape::hidden &&
                                     column == screen.cursor_column && row == screen.cursor_row;
            for (int y = 0; y < cell_height_px; ++y) {
                const bool cursor_line =
                    cursor_here && (screen.cursor_shape == CursorShape::block || y >= 14);
                for (int x = 0; x < cell_width_px; ++x) {
                    // The glyph's highest bit is its leftmost pixel.
                    const bool lit = cursor_line || ((glyph[y] >> (7 - x)) & 1);
                    const std::size_t at =
                        static_cast<std::size_t>((row - 1) * cell_height_px + y) * picture.width_px +
                        static_cast<std::size_t>((column - 1) * cell_width_px + x);
                    picture.pixels[at] = lit ? foreground : background;
                }
            }
        }
    }
    return picture;
}

}  // namespace vpc
