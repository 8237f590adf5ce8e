#include <cstdint>

#include "platform/graphics.h"
#include "program/plot/plot.h"
#include "program/response/response.h"

// 150 pixels per 1.5707963 rad, truncated toward zero. phase_of() returns either a
// phase within +-pi/2 (rows 0..300) or its off-frame value for a column without one.
std::int16_t phase_row(double p) { return static_cast<std::int16_t>(150.0 - (p * 150.0) / 1.5707963); }

namespace {

std::int16_t Y(double p) { return phase_row(p); }

}  // namespace

// Drawn over the finished magnitude screen, whose justification (right, centre) and
// horizontal text it keeps.
void phase_screen(const double A[11], const double B[11], const PlotFrame& frame, int maxy) {
    const int left = frame.left;
    const int top = frame.top;
    const int right = frame.right;
    const int bottom = frame.bottom;

    // A fixed strip of the screen, not the space left of the frame: on a 640-wide
    // screen it takes "Magnitude" and the magnitude labels, on a wider one not all.
    setviewport(0, 0, 115, maxy, 0);
    clearviewport();
    // The inside only: the outline stays.
    setviewport(left + 1, top + 1, right - 1, bottom - 1, 1);
    clearviewport();

    setviewport(left, top, right, bottom, 0);
    setlinestyle(3, 1, 1);
    line(0, 150, 400, 150);
    setlinestyle(0, 1, 1);
    for (int j = 1; j <= 5; ++j) line(80 * j, 300, 80 * j, 292);
    outtextxy(-15, 0, "1.57");
    outtextxy(-15, 150, "0.0");
    outtextxy(-15, 300, "-1.57");
    // Still right, centre: "RADIANS" ends at (-75, 150) where "Magnitude" was centred.
    settextstyle(0, 1, 1);
    outtextxy(-75, 150, "RADIANS");
    settextstyle(0, 0, 1);

    setviewport(left, top, right, bottom, 1);
    double phase_1 = 0.0;
    for (int loop = 1; loop <= 400; ++loop) {
        const double phase = phase_of(response(A, B, loop));
        if (loop > 1) line(loop - 1, Y(phase_1), loop, Y(phase));
        phase_1 = phase;
    }
}
