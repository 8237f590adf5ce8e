/*
 * Draws the text screen into a framebuffer of colour numbers, cell by cell. monitor_picture sizes
 * the buffer and calls monitor_cell for every cell; a caller may then redraw single cells in the
 * same buffer. The blink phase is worked out from elapsed time alone, so the same time gives the
 * same picture.
 */
#include "frontends/web/monitor_picture.h"

#include <cmath>
#include <cstddef>

#include "platform/fonts.h"

namespace web {
namespace {

constexpr double cursor_half_period_ms = 8 * 1000.0 / 60.0;
constexpr double character_half_period_ms = 16 * 1000.0 / 60.0;

// Even halves are shown, odd ones hidden: the cursor is seen up to about 133 ms, then hidden up to
// about 267 ms.
bool in_shown_half(double elapsed_ms, double half_period_ms) {
    return static_cast<long long>(std::floor(elapsed_ms / half_period_ms)) % 2 == 0;
}

// The underline cursor covers the last two of the cell's 16 scan lines, as the video
// BIOS sets it in colour text mode.
bool cursor_covers(vpc::CursorShape shape, int y) {
    return shape == vpc::CursorShape::block || (shape == vpc::CursorShape::underline && y >= 14);
}

}  // namespace

BlinkPhase blink_phase(double elapsed_ms) {
    return {in_shown_half(elapsed_ms, character_half_period_ms),
            in_shown_half(elapsed_ms, cursor_half_period_ms)};
}

// Counting the cursor's halves is enough, as a character's half is exactly two of them.
double next_blink_change_ms(double elapsed_ms) {
    return (std::floor(elapsed_ms / cursor_half_period_ms) + 1) * cursor_half_period_ms;
}

void monitor_picture(const vpc::TextScreen& screen, BlinkPhase phase, vpc::Framebuffer& picture) {
    picture.width_px = monitor_width_px;
    picture.height_px = monitor_height_px;
    picture.pixels.resize(static_cast<std::size_t>(monitor_width_px) * monitor_height_px);
    for (int row = 1; row <= vpc::text_rows; ++row)
        for (int column = 1; column <= vpc::text_columns; ++column)
            monitor_cell(screen, phase, column, row, picture);
}

void monitor_cell(const vpc::TextScreen& screen, BlinkPhase phase, int column, int row,
                  vpc::Framebuffer& picture) {
    const vpc::Cell& cell = screen.at(column, row);
    const auto& glyph = vpc::font_8x16[cell.ch];
    const bool blinking = (cell.attr & 0x80) != 0;
    // Bit 7 is the blink flag, which leaves three bits for the background: 0x9F is blinking colour
    // 15 on colour 1.
    const std::uint8_t background = (cell.attr >> 4) & 0x07;
    const std::uint8_t foreground = cell.attr & 0x0F;
    const bool glyph_shown = !blinking || phase.characters_shown;
    const bool line_drawing = cell.ch >= 0xC0 && cell.ch <= 0xDF;
    const bool cursor_here = phase.cursor_shown && column == screen.cursor_column && row == screen.cursor_row;
    for (int y = 0; y < cell_height_px; ++y) {
        const std::uint8_t bits = glyph_shown ? glyph[y] : 0;
        const bool cursor_line = cursor_here && cursor_covers(screen.cursor_shape, y);
        // Column 2 of row 2 starts at dot 16 * 720 + 9 = 11529.
        std::uint8_t* out =
            &picture.pixels[static_cast<std::size_t>((row - 1) * cell_height_px + y) * monitor_width_px +
                            static_cast<std::size_t>((column - 1) * cell_width_px)];
        // Bit 7 is the leftmost dot. The cursor takes the foreground colour even while a blinking
        // character is hidden.
        for (int x = 0; x < 8; ++x) out[x] = cursor_line || ((bits >> (7 - x)) & 1) ? foreground : background;
        const bool ninth_lit = line_drawing && (bits & 1);
        out[8] = cursor_line || ninth_lit ? foreground : background;
    }
}

}  // namespace web
