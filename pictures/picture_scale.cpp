#include <algorithm>
#include <array>

#include "pictures/images.h"

namespace pictures {

namespace {

// The first source pixel that target pixel i of n covers out of size; pixel i covers
// the source pixels up to the next one's first, and at least one.
int span_begin(int i, int n, int size) { return static_cast<int>(static_cast<long long>(i) * size / n); }

}  // namespace

PictureScaler::PictureScaler(const Framebuffer& source, int width_px, int height_px)
    : source_(source), width_px_(std::max(width_px, 0)), height_px_(std::max(height_px, 0)) {
    if (source.width_px <= 0 || source.height_px <= 0) return;
    column_begin_.resize(static_cast<std::size_t>(width_px_) + 1);
    for (int x = 0; x <= width_px_; ++x) column_begin_[x] = span_begin(x, width_px_, source.width_px);
}

// An average would turn a white line into grey and a thin one into nothing; the plots
// are line art on colour 0, so a line anywhere under a target pixel wins it.
void PictureScaler::row(int y, std::uint8_t* out) const {
    if (column_begin_.empty()) {
        std::fill_n(out, width_px_, std::uint8_t{0});
        return;
    }
    const int top = span_begin(y, height_px_, source_.height_px);
    const int bottom = std::max(span_begin(y + 1, height_px_, source_.height_px), top + 1);
    const std::uint8_t* first_row = source_.pixels.data() + static_cast<std::size_t>(top) * source_.width_px;
    std::array<int, 256> counts{};
    for (int x = 0; x < width_px_; ++x) {
        const int left = column_begin_[x];
        const int right = std::max(column_begin_[x + 1], left + 1);
        // One or two pixels, as a large terminal has them: the first that is not colour 0.
        if (right - left == 1 && bottom - top <= 2) {
            const std::uint8_t upper = first_row[left];
            out[x] = upper != 0 || bottom - top == 1 ? upper : first_row[left + source_.width_px];
            continue;
        }
        std::uint8_t chosen = 0;
        int chosen_count = 0;
        for (int sy = top; sy < bottom; ++sy) {
            const std::uint8_t* pixels =
                source_.pixels.data() + static_cast<std::size_t>(sy) * source_.width_px;
            for (int sx = left; sx < right; ++sx) {
                const std::uint8_t colour = pixels[sx];
                if (colour == 0) continue;
                const int count = ++counts[colour];
                if (count > chosen_count) {
                    chosen = colour;
                    chosen_count = count;
                }
            }
        }
        if (chosen_count > 0)
            for (int sy = top; sy < bottom; ++sy)
                for (int sx = left; sx < right; ++sx)
                    counts[source_.pixels[static_cast<std::size_t>(sy) * source_.width_px + sx]] = 0;
        out[x] = chosen;
    }
}

Framebuffer scale_picture(const Framebuffer& source, int width_px, int height_px) {
    Framebuffer target;
    target.width_px = std::max(width_px, 0);
    target.height_px = std::max(height_px, 0);
    target.pixels.resize(static_cast<std::size_t>(target.width_px) * target.height_px);
    const PictureScaler scaler(source, target.width_px, target.height_px);
    for (int y = 0; y < target.height_px; ++y)
        scaler.row(y, target.pixels.data() + static_cast<std::size_t>(y) * target.width_px);
    return target;
}

}  // namespace pictures
