#include <array>
#include <charconv>
#include <vector>

#include "frontends/terminal/images.h"
#include "platform/palette.h"

namespace vpc::terminal {

namespace {

// Sixel colours are percentages.
int percent_of(std::uint8_t level) { return (level * 100 + 127) / 255; }

void append_run(std::string& out, char sixel, int count) {
    if (count >= 4) {
        out += '!';
        append_number(out, count);
        out += sixel;
    } else {
        out.append(static_cast<std::size_t>(count), sixel);
    }
}

constexpr int band_rows = 6;

}  // namespace

std::string sixel_image(const Framebuffer& picture) {
    const int width = picture.width_px;
    const int height = picture.height_px;
    // P2 = 1: the part of the last band below the picture is left as it was.
    std::string out = "\x1bP0;1;0q\"1;1;";
    append_number(out, width);
    out += ';';
    append_number(out, height);

    std::array<bool, 256> used{};
    for (const std::uint8_t colour : picture.pixels) used[colour] = true;
    for (int colour = 0; colour < 256; ++colour) {
        if (!used[colour]) continue;
        const Rgb rgb = palette[colour % palette.size()];
        out += '#';
        append_number(out, colour);
        out += ";2;";
        append_number(out, percent_of(rgb.r));
        out += ';';
        append_number(out, percent_of(rgb.g));
        out += ';';
        append_number(out, percent_of(rgb.b));
    }

    // For each band of six rows, one line of sixels per colour in it, each line going
    // back to the band's left edge with "$". Only the colours the picture uses get a line
    // buffer.
    std::array<int, 256> slot{};
    std::vector<int> colours;
    for (int colour = 0; colour < 256; ++colour)
        if (used[colour]) {
            slot[colour] = static_cast<int>(colours.size());
            colours.push_back(colour);
        }
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(width) * colours.size());
    std::vector<bool> in_band(colours.size());
    for (int top = 0; top < height; top += band_rows) {
        std::fill(bits.begin(), bits.end(), 0);
        std::fill(in_band.begin(), in_band.end(), false);
        for (int row = 0; row < band_rows && top + row < height; ++row) {
            for (int x = 0; x < width; ++x) {
                const int index = slot[picture.at(x, top + row)];
                in_band[static_cast<std::size_t>(index)] = true;
                bits[static_cast<std::size_t>(index) * width + x] |= static_cast<std::uint8_t>(1u << row);
            }
        }
        bool first = true;
        for (std::size_t index = 0; index < colours.size(); ++index) {
            if (!in_band[index]) continue;
            if (!first) out += '$';
            first = false;
            out += '#';
            append_number(out, colours[index]);
            const std::uint8_t* line = &bits[index * width];
            int end = width;
            while (end > 0 && line[end - 1] == 0) --end;  // an empty tail needs no sixels
            int x = 0;
            while (x < end) {
                int run = 1;
                while (x + run < end && line[x + run] == line[x]) ++run;
                append_run(out, static_cast<char>('?' + line[x]), run);
                x += run;
            }
        }
        out += '-';
    }
    out += "\x1b\\";
    return out;
}

}  // namespace vpc::terminal
