#pragma once
// The two plot screens, drawn in frame coordinates through the graphics viewport.

struct plot_frame {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

plot_frame frame_of(int maxx, int maxy);

void magnitude_screen(const double A[11], const double B[11], const plot_frame& frame);
void phase_screen(const double A[11], const double B[11], const plot_frame& frame, int maxy);
