#pragma once
// A PC text attribute in a terminal's colours. Decisions only: the number of colours
// the terminal has arrives as an argument.
#include <cstdint>

namespace frontends::terminal {

enum class ColourDepth {
    none,   // monochrome: light backgrounds become reverse video
    ansi8,  // bright foregrounds as bold
    ansi16,
    indexed256,  // the PC palette's nearest entries of the 256-colour cube and grey ramp
    direct,      // the PC palette itself, colour numbers 0xRRGGBB
};

ColourDepth depth_of(int colours) noexcept;

struct CellColours {
    int foreground = 7;  // the terminal's colour numbers
    int background = 0;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool operator==(const CellColours&) const = default;
};

// Attribute bits 0-3 foreground, 4-6 background, 7 blink: the PC's colour text mode
// blinks such a cell's character, and a terminal that can blink does the same.
CellColours cell_colours(std::uint8_t attribute, ColourDepth depth) noexcept;

// A PC colour number (0 to 15) as a foreground and a background.
CellColours pc_colours(int foreground, int background, ColourDepth depth) noexcept;

// The ANSI colour (0 to 7) that shows a PC colour (0 to 7): the PC numbers blue 1 and
// red 4, ANSI numbers them 4 and 1.
int ansi_of_pc(int pc_colour) noexcept;

int nearest_256(int pc_colour) noexcept;

}  // namespace frontends::terminal
