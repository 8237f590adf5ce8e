/*
 * Turns PC text attributes and colour numbers into the terminal's colour numbers plus bold, blink
 * and reverse flags. cell_colours splits the attribute byte and passes both colours to pc_colours,
 * which chooses by depth between the palette's RGB, a nearest-entry table built at compile time,
 * reordered ANSI numbers and reverse video. Nothing here changes at run time, so calls may come in
 * any order.
 */
#include "frontends/terminal/colours.h"

#include <array>
#include <limits>

#include "platform/palette.h"

namespace frontends::terminal {

namespace {

// Indexed by PC colour; red and blue trade bits 0 and 2, so 3 (binary 011) becomes 6 (110).
constexpr std::array<int, 8> ansi_colours = {0, 4, 2, 6, 1, 5, 3, 7};

// xterm's 256 colours: 16 system colours (left alone: themes change them), a 6x6x6
// cube and a 24-step grey ramp.
constexpr std::array<int, 6> cube_levels = {0, 95, 135, 175, 215, 255};

constexpr int square(int v) { return v * v; }

// Least squared RGB distance; a tie keeps the earlier entry, so the cube wins over the grey ramp.
// For (85, 85, 85) the cube's best is 95 three times, distance 300, but grey step 8 is level 88,
// distance 27, giving 240.
constexpr int nearest_256_of(vpc::Rgb rgb) {
    int best = 16;
    int best_distance = std::numeric_limits<int>::max();
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) {
                const int distance = square(rgb.r - cube_levels[r]) + square(rgb.g - cube_levels[g]) +
                                     square(rgb.b - cube_levels[b]);
                if (distance < best_distance) {
                    best = 16 + 36 * r + 6 * g + b;
                    best_distance = distance;
                }
            }
    for (int i = 0; i < 24; ++i) {
        const int level = 8 + 10 * i;
        const int distance = square(rgb.r - level) + square(rgb.g - level) + square(rgb.b - level);
        if (distance < best_distance) {
            best = 232 + i;
            best_distance = distance;
        }
    }
    return best;
}

constexpr std::array<int, 16> nearest_256_table = [] {
    std::array<int, 16> table{};
    for (std::size_t i = 0; i < 16; ++i) table[i] = nearest_256_of(vpc::palette[i]);
    return table;
}();

// Brightness scaled by 1000, as the weights add up to 1000: good for comparing two colours without
// fractions.
int luminance(int pc_colour) {
    const vpc::Rgb rgb = vpc::palette[static_cast<std::size_t>(pc_colour & 15)];
    return 299 * rgb.r + 587 * rgb.g + 114 * rgb.b;
}

}  // namespace

// A count between two steps falls to the lower one: 88 colours give ansi16, zero or less none.
ColourDepth depth_of(int colours) noexcept {
    if (colours >= 0x1000000) return ColourDepth::direct;
    if (colours >= 256) return ColourDepth::indexed256;
    if (colours >= 16) return ColourDepth::ansi16;
    if (colours >= 8) return ColourDepth::ansi8;
    return ColourDepth::none;
}

int ansi_of_pc(int pc_colour) noexcept { return ansi_colours[static_cast<std::size_t>(pc_colour & 7)]; }

int nearest_256(int pc_colour) noexcept {
    return nearest_256_table[static_cast<std::size_t>(pc_colour & 15)];
}

CellColours pc_colours(int foreground, int background, ColourDepth depth) noexcept {
    foreground &= 15;
    background &= 15;
    CellColours colours;
    switch (depth) {
        case ColourDepth::direct: {
            const vpc::Rgb fg = vpc::palette[static_cast<std::size_t>(foreground)];
            const vpc::Rgb bg = vpc::palette[static_cast<std::size_t>(background)];
            colours.foreground = (fg.r << 16) | (fg.g << 8) | fg.b;
            colours.background = (bg.r << 16) | (bg.g << 8) | bg.b;
            break;
        }
        case ColourDepth::indexed256:
            colours.foreground = nearest_256(foreground);
            colours.background = nearest_256(background);
            break;
        case ColourDepth::ansi16:
            // Bit 3 is brightness in both numberings: PC 9 becomes 4 + 8 = 12.
            colours.foreground = ansi_of_pc(foreground) + (foreground & 8);
            colours.background = ansi_of_pc(background) + (background & 8);
            break;
        case ColourDepth::ansi8:
            colours.foreground = ansi_of_pc(foreground);
            colours.background = ansi_of_pc(background);
            // Bold carries the foreground's brightness; a bright background loses its own.
            colours.bold = (foreground & 8) != 0;
            break;
        case ColourDepth::none:
            colours.foreground = -1;
            colours.background = -1;
            colours.bold = (foreground & 8) != 0;
            // Equal brightness stays unreversed.
            colours.reverse = luminance(background) > luminance(foreground);
            break;
    }
    return colours;
}

CellColours cell_colours(std::uint8_t attribute, ColourDepth depth) noexcept {
    // Bit 7 is masked out of the background: 0x9E gives foreground 14, background 1 and blink.
    CellColours colours = pc_colours(attribute & 0x0F, (attribute >> 4) & 0x07, depth);
    colours.blink = (attribute & 0x80) != 0;
    return colours;
}

}  // namespace frontends::terminal
