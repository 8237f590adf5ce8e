/*
 * Places a source picture in an output as a 4:3 rectangle and paints it there by nearest
 * neighbour. The constructor fixes the rectangle and fills one source index per picture column and
 * row; both paints then only look pixels up. The full paint blackens the output and hands the
 * whole source to the region paint.
 */
#include "pictures/monitor.h"

#include <algorithm>

namespace pictures {

// The source's height plays no part: 640x350 and 640x480 both give 640x480, and 720x400 gives
// 720x540.
PixelSize monitor_size(PixelSize source) { return {source.width_px, source.width_px * 3 / 4}; }

PictureRect fit_monitor(PixelSize source, PixelSize output) {
    const PixelSize unit = monitor_size(source);
    if (unit.width_px <= 0 || unit.height_px <= 0 || output.width_px <= 0 || output.height_px <= 0) return {};
    // Zero when the output is smaller than the unit in either direction. A 720x400 source in
    // 1920x1200 gets scale 2: 1440x1080 at (240, 60).
    const int scale = std::min(output.width_px / unit.width_px, output.height_px / unit.height_px);
    int width = 0;
    int height = 0;
    if (scale >= 1) {
        width = unit.width_px * scale;
        height = unit.height_px * scale;
    } else if (output.width_px * 3 <= output.height_px * 4) {
        // Here the output is no wider than 4:3, so its width is the limit: 600x500 holds 600x450.
        // The minimum of 1 keeps a one-pixel-wide output from getting a height of 0.
        width = output.width_px;
        height = std::max(1, output.width_px * 3 / 4);
    } else {
        height = output.height_px;
        width = std::max(1, output.height_px * 4 / 3);
    }
    return {(output.width_px - width) / 2, (output.height_px - height) / 2, width, height};
}

MonitorScaler::MonitorScaler(PixelSize source, PixelSize output)
    : source_(source), output_(output), picture_(fit_monitor(source, output)) {
    source_x_.resize(static_cast<std::size_t>(std::max(picture_.width_px, 0)));
    source_y_.resize(static_cast<std::size_t>(std::max(picture_.height_px, 0)));
    for (int x = 0; x < picture_.width_px; ++x)
        source_x_[x] = nearest_source(x, picture_.width_px, source.width_px);
    for (int y = 0; y < picture_.height_px; ++y)
        source_y_[y] = nearest_source(y, picture_.height_px, source.height_px);
}

void MonitorScaler::paint(const Framebuffer& source, std::uint32_t* out, int stride_px,
                          const std::array<std::uint32_t, 16>& colours) const {
    for (int y = 0; y < output_.height_px; ++y)
        std::fill_n(out + static_cast<std::ptrdiff_t>(y) * stride_px, output_.width_px, colours[0]);
    paint(source, {0, 0, source_.width_px, source_.height_px}, out, stride_px, colours);
}

PictureRect MonitorScaler::paint(const Framebuffer& source, SourceRect region, std::uint32_t* out,
                                 int stride_px, const std::array<std::uint32_t, 16>& colours) const {
    // The maps hold indices for the source size given at construction; with a picture of another
    // size they could point outside its pixels, so nothing is painted.
    if (source.width_px != source_.width_px || source.height_px != source_.height_px) return {};
    // The maps never decrease, so the real pixels showing a source range are one run.
    const auto first_at_least = [](const std::vector<int>& map, int value) {
        return static_cast<int>(std::lower_bound(map.begin(), map.end(), value) - map.begin());
    };
    // With the map 0 0 1 1 2 2, the source columns [1, 2) give x0 = 2 and x1 = 4. Region edges
    // beyond the source are clipped to the map's ends, and a column skipped in shrinking gives an
    // empty run.
    const int x0 = first_at_least(source_x_, region.left);
    const int x1 = first_at_least(source_x_, region.right);
    const int y0 = first_at_least(source_y_, region.top);
    const int y1 = first_at_least(source_y_, region.bottom);
    if (x0 >= x1 || y0 >= y1) return {};
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* row =
            source.pixels.data() + static_cast<std::size_t>(source_y_[y]) * source.width_px;
        std::uint32_t* to = out + static_cast<std::ptrdiff_t>(picture_.y_px + y) * stride_px + picture_.x_px;
        for (int x = x0; x < x1; ++x) to[x] = colours[row[source_x_[x]] & 0x0F];
    }
    return {picture_.x_px + x0, picture_.y_px + y0, x1 - x0, y1 - y0};
}

}  // namespace pictures
