#include <cstdint>

#include "platform/graphics.h"
#include "platform/runtime.h"
#include "program/plot/plot.h"
#include "program/response/response.h"

// Truncated toward zero, not rounded: a magnitude of 1.504 still lands on the top
// edge. mag_of() keeps m at or below 160, so the row fits a 16-bit int.
std::int16_t magnitude_row(double m) { return static_cast<std::int16_t>(300.0 - m * 200.0); }

namespace {

std::int16_t Y(double m) { return magnitude_row(m); }

}  // namespace

void magnitude_screen(const double A[11], const double B[11], const PlotFrame& frame) {
    const int left = frame.left;
    const int top = frame.top;
    const int right = frame.right;
    const int bottom = frame.bottom;

    rectangle(left, top, right, bottom);
    setviewport(left, top, right, bottom, 1);
    for (int j = 1; j <= 5; ++j) line(80 * j, 300, 80 * j, 292);
    line(0, 100, 5, 100);
    line(0, 200, 5, 200);
    line(0, 300, 5, 300);
    setlinestyle(0, 1, 1);

    // The texts stand outside the frame: clipping off.
    setviewport(left, top, right, bottom, 0);
    settextjustify(1, 1);
    outtextxy(200, 330, "Normalized Frequency = f/fN");
    outtextxy(200, 345, "F1 for PRINTOUT      ENTER to continue");
    char str[10 + 8];  // gcvt's ten digits, sign, point and exponent
    for (int j = 0; j <= 5; ++j) {
        pc::gcvt(j / 5.0, 10, str);
        outtextxy(80 * j, 310, str);
    }
    settextstyle(0, 1, 1);
    outtextxy(-75, 150, "Magnitude");
    settextstyle(0, 0, 1);
    // Right, centre stays in force: the phase screen places its texts with it.
    settextjustify(2, 1);
    outtextxy(-10, 300, "0.0");
    outtextxy(-10, 200, "0.5");
    outtextxy(-10, 100, "1.0");
    outtextxy(-10, 0, "1.5");

    setviewport(left, top, right, bottom, 1);
    // Column 0 (f/fN = 0) is never evaluated: the curve starts at x = 1.
    double mag_1 = 0.0;
    for (int loop = 1; loop <= 400; ++loop) {
        const double mag = mag_of(response(A, B, loop));
        if (loop > 1) line(loop - 1, Y(mag_1), loop, Y(mag));
        mag_1 = mag;
    }
}
