#pragma once
// The PC's monitor on a real screen: every picture the adapter sends (the 720x400 text
// picture, 640x480, 640x350 with its tall pixels, 720x348) fills the same 4:3 tube.
// Where the picture lands in a window, and which source pixel each real pixel shows:
// nearest neighbour, so a one-pixel line becomes a whole number of real pixels.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/display.h"

namespace pictures {

// Pictures are made of the machine's display.
using vpc::Framebuffer;
using vpc::PixelSize;
using vpc::TextScreen;

struct PictureRect {
    int x_px = 0;
    int y_px = 0;
    int width_px = 0;
    int height_px = 0;
    bool operator==(const PictureRect&) const = default;
};

// The picture at scale 1: the source's width, three quarters of it high.
PixelSize monitor_size(PixelSize source);

// Where a source picture lands in an output of the given size, centred with black
// around it: the largest whole multiple of monitor_size that fits; in an output
// smaller than scale 1, the largest 4:3 rectangle that fits.
PictureRect fit_monitor(PixelSize source, PixelSize output);

// The source pixel a real pixel at offset i (0 to length - 1) into the picture shows:
// the one under the real pixel's centre.
constexpr int nearest_source(int i, int length, int source_length) {
    return static_cast<int>((2 * static_cast<std::int64_t>(i) + 1) * source_length /
                            (2 * std::int64_t{length}));
}

// A rectangle of source pixels, half open: [left, right) x [top, bottom).
struct SourceRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Paints a source picture into a 32-bit output buffer at its fitted place, through a
// table of the 16 colours in the output's own pixel format. The maps from real to
// source pixels are worked out once per picture and output size.
class MonitorScaler {
public:
    MonitorScaler() = default;
    MonitorScaler(PixelSize source, PixelSize output);

    PixelSize source() const noexcept { return source_; }
    PixelSize output() const noexcept { return output_; }
    const PictureRect& picture() const noexcept { return picture_; }

    // The whole output: black around the picture (colour 0), the picture inside.
    // stride_px: pixels from one output row to the next.
    void paint(const Framebuffer& source, std::uint32_t* out, int stride_px,
               const std::array<std::uint32_t, 16>& colours) const;

    // Only the real pixels that show the given source pixels; returns that rectangle of
    // the output (empty when it shows none of them).
    PictureRect paint(const Framebuffer& source, SourceRect region, std::uint32_t* out, int stride_px,
                      const std::array<std::uint32_t, 16>& colours) const;

private:
    PixelSize source_;
    PixelSize output_;
    PictureRect picture_;
    std::vector<int> source_x_;  // per picture column
    std::vector<int> source_y_;  // per picture row
};

}  // namespace pictures
