#pragma once
// The two plot screens, drawn in frame coordinates through the graphics viewport.

struct PlotFrame {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

PlotFrame frame_of(int maxx, int maxy);

void magnitude_screen(const double A[11], const double B[11], const PlotFrame& frame);
void phase_screen(const double A[11], const double B[11], const PlotFrame& frame, int maxy);
