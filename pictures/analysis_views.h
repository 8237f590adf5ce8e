#pragma once
// The five views of a filter's analysis as pictures of PC colours, for a terminal that
// shows pictures: the magnitude in dB, the unwrapped phase, the group delay, the poles and
// zeros, the impulse and step responses. Each with its frame, grid, tick labels and
// title in the 8x8 font. Pure: the report in, the picture and its texts out.
//
// Bright curves on black: shrinking a picture for symbol art keeps one-pixel lines of
// every colour but 0 (scale_picture), and a sixel or kitty image of the same colours
// reads as well beside it.
#include <vector>

#include "analysis/report_files.h"
#include "platform/display.h"

namespace pictures {

enum class View { magnitude_db, phase, group_delay, pole_zero, impulse_step };

inline constexpr View all_views[] = {View::magnitude_db, View::phase, View::group_delay, View::pole_zero,
                                     View::impulse_step};

// What the line under a view calls it: "magnitude (dB)", "phase, unwrapped", ...
const char* view_name(View view);

struct ViewPicture {
    vpc::Framebuffer picture;
    // Every text drawn, where it stands: symbol art writes them as characters.
    std::vector<vpc::GraphicsText> texts;
};

// The view at width_px x height_px. Frequencies as the report's options have them: over
// the Nyquist frequency, or in Hz with a sample rate, on a logarithmic axis with
// --log-frequency. text_size: the font's scale (8 * text_size pixels a character).
ViewPicture view_picture(const analysis::Report& report, View view, int width_px, int height_px,
                         int text_size = 1);

}  // namespace pictures
