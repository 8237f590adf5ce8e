/*
 * Turns a text screen into pixels of colour numbers: a plain picture with nothing blinking, or the
 * wider monitor picture at a given moment of the blink. Both look up each cell's glyph in the same
 * font, split its attribute into two colours and share the cursor tests. To animate, a caller
 * turns elapsed time into a phase, draws the whole screen once, then redraws single cells when the
 * phase changes. The timing functions count the same whole frames, so the moment they announce is
 * the moment the phase flips. Nothing is remembered between calls.
 */
#include "pictures/text_picture.h"

#include "platform/fonts.h"

namespace pictures {

namespace {

// The underline cursor covers the cell's last two pixel rows, as the BIOS sets it up
// for 16-line characters.
constexpr int cursor_first_row_px = 14;

// The cursor position and the drawing loops both count from 1, so they compare directly. A hidden
// cursor matches no cell.
bool cursor_in(const TextScreen& screen, int column, int row) {
    return screen.cursor_shape != vpc::CursorShape::hidden && column == screen.cursor_column &&
           row == screen.cursor_row;
}

// Ask only after cursor_in has said yes: a hidden shape would pass here as an underline, on rows
// 14 and 15.
bool cursor_row_px(const TextScreen& screen, int y) {
    return screen.cursor_shape == vpc::CursorShape::block || y >= cursor_first_row_px;
}

}  // namespace

Framebuffer text_picture(const TextScreen& screen) {
    constexpr int cell_width_px = 8;
    constexpr int cell_height_px = 16;
    Framebuffer picture;
    picture.width_px = vpc::text_columns * cell_width_px;
    picture.height_px = vpc::text_rows * cell_height_px;
    picture.pixels.assign(static_cast<std::size_t>(picture.width_px) * picture.height_px, 0);

    for (int row = 1; row <= vpc::text_rows; ++row) {
        for (int column = 1; column <= vpc::text_columns; ++column) {
            const vpc::Cell& cell = screen.at(column, row);
            const auto& glyph = vpc::font_8x16[cell.ch];
            // Attribute 0x9E gives foreground 14 and background 1: the high digit 9 loses its top
            // bit.
            const std::uint8_t foreground = cell.attr & 0x0F;
            // Bit 7 is blink on a colour monitor, not a bright background.
            const std::uint8_t background = (cell.attr >> 4) & 0x07;
            const bool cursor_here = cursor_in(screen, column, row);
            for (int y = 0; y < cell_height_px; ++y) {
                const bool cursor_line = cursor_here && cursor_row_px(screen, y);
                for (int x = 0; x < cell_width_px; ++x) {
                    // Bit 7 of a glyph row is the leftmost pixel. A cursor line counts as fully
                    // lit, so the cursor takes the cell's own foreground colour.
                    const bool lit = cursor_line || ((glyph[y] >> (7 - x)) & 1);
                    // Cells count from 1 and pixels from 0, hence the subtractions: column 2, row
                    // 2, y 0, x 3 lands at 16 * 640 + 11 = 10251.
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

Framebuffer monitor_text_picture(const TextScreen& screen, BlinkPhase phase) {
    Framebuffer picture;
    picture.width_px = monitor_text_width_px;
    picture.height_px = monitor_text_height_px;
    // The buffer must have its full size before the loop, because draw_monitor_cell writes through
    // a bare pointer and does not grow it.
    picture.pixels.assign(static_cast<std::size_t>(picture.width_px) * picture.height_px, 0);
    for (int row = 1; row <= vpc::text_rows; ++row)
        for (int column = 1; column <= vpc::text_columns; ++column)
            draw_monitor_cell(picture, screen, column, row, phase);
    return picture;
}

// Needs a picture of the monitor size and a cell on the screen; neither is checked. All 9 x 16
// pixels are written, so nothing of the previous phase remains.
void draw_monitor_cell(Framebuffer& picture, const TextScreen& screen, int column, int row,
                       BlinkPhase phase) {
    const vpc::Cell& cell = screen.at(column, row);
    const auto& glyph = vpc::font_8x16[cell.ch];
    const std::uint8_t foreground = cell.attr & 0x0F;
    const std::uint8_t background = (cell.attr >> 4) & 0x07;
    const bool glyph_shown = (cell.attr & 0x80) == 0 || phase.characters_on;
    const bool line_drawing = cell.ch >= 0xC0 && cell.ch <= 0xDF;
    // The cursor is the adapter's own overlay: it does not blink with the characters
    // and spans all nine dots.
    const bool cursor_here = phase.cursor_on && cursor_in(screen, column, row);
    for (int y = 0; y < monitor_cell_height_px; ++y) {
        // A character in its off phase becomes empty rows, which also clears its ninth dot.
        const unsigned bits = glyph_shown ? glyph[y] : 0u;
        // The glyph moves up to bits 8 to 1, and bit 0 is the ninth dot. A row of 0xFF becomes
        // 0x1FF for a line-drawing code and 0x1FE for others.
        const unsigned nine = bits << 1 | (line_drawing ? bits & 1u : 0u);
        const bool cursor_line = cursor_here && cursor_row_px(screen, y);
        std::uint8_t* out =
            picture.pixels.data() +
            static_cast<std::size_t>((row - 1) * monitor_cell_height_px + y) * picture.width_px +
            static_cast<std::size_t>(column - 1) * monitor_cell_width_px;
        for (int x = 0; x < monitor_cell_width_px; ++x)
            out[x] = cursor_line || ((nine >> (8 - x)) & 1u) ? foreground : background;
    }
}

namespace {

constexpr std::int64_t frame_rate_hz = 60;
constexpr std::int64_t cursor_frames = 8;
// Has to stay a multiple of cursor_frames: next_blink_change_ms relies on it when both blink.
constexpr std::int64_t character_frames = 16;

// Rounds down to whole frames, while ms_of_frame rounds up, so they meet exactly: frame 8 starts
// at 134 ms, and 133 ms is still frame 7.
std::int64_t frames_at(std::int64_t elapsed_ms) { return elapsed_ms * frame_rate_hz / 1000; }

// The first millisecond at which the frame count reaches frame.
std::int64_t ms_of_frame(std::int64_t frame) { return (frame * 1000 + frame_rate_hz - 1) / frame_rate_hz; }

}  // namespace

// Both start shown at time zero. At 200 ms, frame 12, characters are still on (12 / 16 = 0) but
// the cursor is off (12 / 8 = 1).
BlinkPhase blink_phase_at(std::int64_t elapsed_ms) {
    const std::int64_t frames = frames_at(elapsed_ms);
    return {(frames / character_frames) % 2 == 0, (frames / cursor_frames) % 2 == 0};
}

Blinking blinking_of(const TextScreen& screen) {
    Blinking blinking;
    blinking.cursor = screen.cursor_shape != vpc::CursorShape::hidden;
    for (const vpc::Cell& cell : screen.cells)
        if ((cell.attr & 0x80) != 0) {
            blinking.characters = true;
            break;
        }
    return blinking;
}

std::int64_t next_blink_change_ms(std::int64_t elapsed_ms, Blinking blinking) {
    std::int64_t period = 0;
    if (blinking.cursor)
        period = cursor_frames;  // every character change is a cursor change too
    else if (blinking.characters)
        period = character_frames;
    else
        return -1;
    // Adding one period before multiplying gives a boundary strictly later than the current frame:
    // at 134 ms with a cursor, frame 8 leads to frame 16, which is 267 ms.
    const std::int64_t next_frame = (frames_at(elapsed_ms) / period + 1) * period;
    return ms_of_frame(next_frame);
}

}  // namespace pictures
