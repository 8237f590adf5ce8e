#include <array>
#include <charconv>
#include <vector>

#include "pictures/images.h"
#include "platform/palette.h"

namespace pictures {

namespace {

// Sixel colours are percentages.
int percent_of(std::uint8_t level) { return (level * 100 + 127) / 255; }

void append_run(std::string& out, char sixel, int count) {
    if (count >= 4) {
        out += '!';
        host::append_number(out, count);
        out += sixel;
    } else {
        out.append(static_cast<std::size_t>(count), sixel);
    }
}

constexpr int band_rows = 6;

// The picture grown to width x height as scale_picture grows it: target column x shows
// source column x * source width / width, and the same for rows. The colour lines are
// made per source column and leave each run's width to a repeat count, so the cost
// follows the picture, not the terminal's pixels.
std::string grown_sixel(const Framebuffer& picture, int width, int height) {
    const int source_width = picture.width_px;
    // P2 = 1: the part of the last band below the picture is left as it was.
    std::string out = "\x1bP0;1;0q\"1;1;";
    host::append_number(out, width);
    out += ';';
    host::append_number(out, height);

    std::array<bool, 256> used{};
    for (const std::uint8_t colour : picture.pixels) used[colour] = true;
    std::array<int, 256> slot{};
    std::vector<int> colours;
    for (int colour = 0; colour < 256; ++colour) {
        if (!used[colour]) continue;
        slot[colour] = static_cast<int>(colours.size());
        colours.push_back(colour);
        const vpc::Rgb rgb = vpc::palette[colour % vpc::palette.size()];
        out += '#';
        host::append_number(out, colour);
        out += ";2;";
        host::append_number(out, percent_of(rgb.r));
        out += ';';
        host::append_number(out, percent_of(rgb.g));
        out += ';';
        host::append_number(out, percent_of(rgb.b));
    }

    // How many target columns each source column fills.
    std::vector<int> repeat(static_cast<std::size_t>(source_width), 0);
    for (int x = 0; x < width; ++x)
        ++repeat[static_cast<std::size_t>(static_cast<long long>(x) * source_width / width)];

    // For each band of six rows, one line of sixels per colour in it, each line going
    // back to the band's left edge with "$". A band whose six rows are those of the band
    // before (a tall picture repeats each source row) is the same text again.
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(source_width) * colours.size());
    std::vector<bool> in_band(colours.size());
    std::array<int, band_rows> band_sources{};
    std::array<int, band_rows> last_sources{};
    std::string last_band;
    std::string band;
    for (int top = 0; top < height; top += band_rows) {
        const int rows_here = std::min(band_rows, height - top);
        band_sources.fill(-1);
        for (int row = 0; row < rows_here; ++row)
            band_sources[static_cast<std::size_t>(row)] =
                static_cast<int>(static_cast<long long>(top + row) * picture.height_px / height);
        if (top > 0 && band_sources == last_sources) {
            out += last_band;
            continue;
        }
        std::fill(bits.begin(), bits.end(), 0);
        std::fill(in_band.begin(), in_band.end(), false);
        for (int row = 0; row < rows_here; ++row) {
            const std::uint8_t* source_row =
                &picture.pixels[static_cast<std::size_t>(band_sources[static_cast<std::size_t>(row)]) *
                                source_width];
            for (int x = 0; x < source_width; ++x) {
                const int index = slot[source_row[x]];
                in_band[static_cast<std::size_t>(index)] = true;
                bits[static_cast<std::size_t>(index) * source_width + x] |=
                    static_cast<std::uint8_t>(1u << row);
            }
        }
        band.clear();
        bool first = true;
        for (std::size_t index = 0; index < colours.size(); ++index) {
            if (!in_band[index]) continue;
            if (!first) band += '$';
            first = false;
            band += '#';
            host::append_number(band, colours[index]);
            const std::uint8_t* line = &bits[index * source_width];
            int end = source_width;
            while (end > 0 && line[end - 1] == 0) --end;  // an empty tail needs no sixels
            int x = 0;
            while (x < end) {
                int run = 0;
                const std::uint8_t value = line[x];
                for (; x < end && line[x] == value; ++x) run += repeat[static_cast<std::size_t>(x)];
                append_run(band, static_cast<char>('?' + value), run);
            }
        }
        band += '-';
        out += band;
        std::swap(band, last_band);
        last_sources = band_sources;
    }
    out += "\x1b\\";
    return out;
}

}  // namespace

std::string sixel_image(const Framebuffer& picture) {
    return grown_sixel(picture, picture.width_px, picture.height_px);
}

// Shrinking must choose among source pixels (scale_picture keeps the one-pixel lines);
// growing only repeats them, which the encoder does itself.
std::string sixel_image(const Framebuffer& picture, int width_px, int height_px) {
    if (picture.width_px < 1 || picture.height_px < 1 || width_px < 1 || height_px < 1)
        return grown_sixel(scale_picture(picture, width_px, height_px), width_px, height_px);
    if (width_px >= picture.width_px && height_px >= picture.height_px)
        return grown_sixel(picture, width_px, height_px);
    const Framebuffer scaled = scale_picture(picture, width_px, height_px);
    return grown_sixel(scaled, width_px, height_px);
}

}  // namespace pictures
