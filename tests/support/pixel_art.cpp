/*
 * Draws a rectangle of the framebuffer as characters, top row first, each row ended by a newline.
 * The overload without a rectangle passes the full size to the other.
 */
#include "tests/support/pixel_art.h"

#include <cstdint>

namespace test_support {

std::string pixel_art(const vpc::Framebuffer& framebuffer, int x, int y, int width, int height,
                      ArtStyle style) {
    constexpr char hex[] = "0123456789ABCDEF";
    std::string art;
    for (int row = y; row < y + height; ++row) {
        for (int column = x; column < x + width; ++column) {
            const bool inside =
                column >= 0 && row >= 0 && column < framebuffer.width_px && row < framebuffer.height_px;
            // Checked before the pixel is read, so a rectangle may hang over an edge and still
            // keep its width and height.
            if (!inside) {
                art += '?';
                continue;
            }
            const std::uint8_t colour = framebuffer.at(column, row);
            // Colour 10 becomes A, or # in the lit style.
            art += colour == 0 ? '.' : style == ArtStyle::lit ? '#' : hex[colour & 0xF];
        }
        art += '\n';
    }
    return art;
}

std::string pixel_art(const vpc::Framebuffer& framebuffer, ArtStyle style) {
    return pixel_art(framebuffer, 0, 0, framebuffer.width_px, framebuffer.height_px, style);
}

}  // namespace test_support
