#pragma once
// The text screen as a person sees it on a colour monitor.
//
// text_picture: 80x25 cells of 8x16 glyphs, 640x400 pixels of colour numbers, ready for
// write_png; blink and cursor drawn as lit. For docs and for looking at a text dump.
//
// monitor_text_picture: the picture the colour adapter really sends, 9 dots a cell,
// 720x400, at a moment of the blink: the ninth column is the background, except for
// the line-drawing codes 0xC0 to 0xDF, whose eighth column is repeated so that their
// lines join the next cell. Front ends that show the text screen as pixels (a window, a
// canvas) draw this and scale it to 4:3 (pictures/monitor.h).
#include <cstdint>

#include "platform/display.h"

namespace pictures {

// Pictures are made of the machine's display.
using vpc::Framebuffer;
using vpc::TextScreen;

Framebuffer text_picture(const TextScreen& screen);

inline constexpr int monitor_cell_width_px = 9;
inline constexpr int monitor_cell_height_px = 16;
inline constexpr int monitor_text_width_px = vpc::text_columns * monitor_cell_width_px;  // 720
inline constexpr int monitor_text_height_px = vpc::text_rows * monitor_cell_height_px;   // 400

// Which half of each blink cycle the screen is in: characters with attribute bit 7
// shown or hidden (drawn in their background), the cursor on or off.
struct BlinkPhase {
    bool characters_on = true;
    bool cursor_on = true;
    bool operator==(const BlinkPhase&) const = default;
};

Framebuffer monitor_text_picture(const TextScreen& screen, BlinkPhase phase);

// Redraws one cell (1-based screen coordinates) of a picture made by monitor_text_picture,
// for a blink that changes a few cells only.
void draw_monitor_cell(Framebuffer& picture, const TextScreen& screen, int column, int row, BlinkPhase phase);

// The adapter counts frames of a 60 Hz monitor: the cursor changes every 8 frames and
// blinking characters every 16 (3.75 and 1.875 cycles a second).
BlinkPhase blink_phase_at(std::int64_t elapsed_ms);

// What on the screen blinks at all: a visible cursor, cells with attribute bit 7.
struct Blinking {
    bool cursor = false;
    bool characters = false;
};
Blinking blinking_of(const TextScreen& screen);

// The first moment after elapsed_ms at which something that blinks changes; -1 when
// nothing blinks, so a front end need not wake up.
std::int64_t next_blink_change_ms(std::int64_t elapsed_ms, Blinking blinking);

}  // namespace pictures
