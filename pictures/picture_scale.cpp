#include <algorithm>
#include <array>

#include "pictures/images.h"

namespace pictures {

namespace {

struct Span {
    int begin = 0;
    int end = 0;
};

// The source pixels that target pixel i of n covers out of size; at least one.
Span span_of(int i, int n, int size) {
    const int begin = static_cast<int>(static_cast<long long>(i) * size / n);
    const int end = static_cast<int>(static_cast<long long>(i + 1) * size / n);
    return {begin, std::max(end, begin + 1)};
}

}  // namespace

// An average would turn a white line into grey and a thin one into nothing; the plots
// are line art on colour 0, so a line anywhere under a target pixel wins it.
Framebuffer scale_picture(const Framebuffer& source, int width_px, int height_px) {
    Framebuffer target;
    target.width_px = std::max(width_px, 0);
    target.height_px = std::max(height_px, 0);
    target.pixels.assign(static_cast<std::size_t>(target.width_px) * target.height_px, 0);
    if (source.width_px <= 0 || source.height_px <= 0) return target;

    std::array<int, 256> counts{};
    for (int y = 0; y < target.height_px; ++y) {
        const Span rows = span_of(y, target.height_px, source.height_px);
        for (int x = 0; x < target.width_px; ++x) {
            const Span columns = span_of(x, target.width_px, source.width_px);
            std::uint8_t chosen = 0;
            int chosen_count = 0;
            for (int sy = rows.begin; sy < rows.end; ++sy) {
                for (int sx = columns.begin; sx < columns.end; ++sx) {
                    const std::uint8_t colour = source.at(sx, sy);
                    if (colour == 0) continue;
                    const int count = ++counts[colour];
                    if (count > chosen_count) {
                        chosen = colour;
                        chosen_count = count;
                    }
                }
            }
            if (chosen_count > 0)
                for (int sy = rows.begin; sy < rows.end; ++sy)
                    for (int sx = columns.begin; sx < columns.end; ++sx) counts[source.at(sx, sy)] = 0;
            target.pixels[static_cast<std::size_t>(y) * target.width_px + x] = chosen;
        }
    }
    return target;
}

}  // namespace pictures
