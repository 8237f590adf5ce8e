#pragma once
// The two plot screens, drawn in frame coordinates through the graphics viewport.
#include <cstdint>

struct PlotFrame {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

PlotFrame frame_of(int maxx, int maxy);

// The frame row a value's curve is drawn at, truncated toward zero into a 16-bit int as
// the plots draw it: 300 - 200 m for a magnitude, 150 - 150 p / 1.5707963 for a phase.
std::int16_t magnitude_row(double m);
std::int16_t phase_row(double p);

void magnitude_screen(const double A[11], const double B[11], const PlotFrame& frame);
void phase_screen(const double A[11], const double B[11], const PlotFrame& frame, int maxy);
