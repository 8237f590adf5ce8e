#pragma once
// The text screen as the colour monitor shows it: 80x25 cells of 9x16 dots, 720x400
// colour numbers. The ninth dot of a cell is background, except for the line-drawing
// codes 0xC0 to 0xDF, whose eighth dot is repeated so their lines join across cells.
// Characters with attribute bit 7 and the cursor blink; which half of their blink the
// picture shows is a parameter, and blink_phase says which one is due at a time.
#include "platform/display.h"

namespace web {

inline constexpr int cell_width_px = 9;
inline constexpr int cell_height_px = 16;
inline constexpr int monitor_width_px = vpc::text_columns * cell_width_px;
inline constexpr int monitor_height_px = vpc::text_rows * cell_height_px;

struct BlinkPhase {
    bool characters_shown = true;  // blinking characters in the half where they are seen
    bool cursor_shown = true;
    bool operator==(const BlinkPhase&) const = default;
};

// The PC's rates: the cursor changes every 8 frames of 60 Hz (3.75 Hz), blinking
// characters every 16 (about 1.9 Hz). Both start shown at time 0.
BlinkPhase blink_phase(double elapsed_ms);
double next_blink_change_ms(double elapsed_ms);

// Fills picture (resized to 720x400) from the screen.
void monitor_picture(const vpc::TextScreen& screen, BlinkPhase phase, vpc::Framebuffer& picture);

// Draws the one cell (1-based) into a picture that monitor_picture made: what a change of
// blink phase alone needs.
void monitor_cell(const vpc::TextScreen& screen, BlinkPhase phase, int column, int row,
                  vpc::Framebuffer& picture);

}  // namespace web
