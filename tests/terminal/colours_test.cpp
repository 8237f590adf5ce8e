/*
 * Checks how a PC text attribute byte becomes a terminal cell's colours, and how a terminal's
 * colour count selects the depth used for that. Both tests are plain comparisons without shared
 * state; the first walks a table of attributes and depths. A printer for the colours makes a
 * failed comparison readable.
 */
#include "frontends/terminal/colours.h"

#include <gtest/gtest.h>

namespace frontends::terminal {

// GoogleTest finds this through the namespace of CellColours, so it has to stay outside the
// unnamed namespace below. A colour of -1 stands for none, as in the monochrome cases.
void PrintTo(const CellColours& c, std::ostream* out) {
    *out << "fg " << c.foreground << " bg " << c.background << (c.bold ? " bold" : "")
         << (c.blink ? " blink" : "") << (c.reverse ? " reverse" : "");
}

namespace {

// The form's attributes: white on blue (the box), blue on light grey (the current
// field), light grey on blue (a field left), white on cyan (the help), light grey on
// black (the end).
TEST(Colours, FormAttributesInEveryDepth) {
    struct Case {
        const char* name;
        std::uint8_t attribute;
        ColourDepth depth;
        CellColours colours;
    };
    // In the attribute the low four bits are the foreground, the next three the background and the
    // top bit blink: 0x9F is 15 on 1, blinking. PC and ANSI numbers swap red and blue, so 0x64,
    // red 4 on brown 6, becomes 1 on 3. With eight colours a bright foreground loses 8 and turns
    // bold: 15 becomes 7 with bold.
    const Case cases[] = {
        {"box, 256 colours", 0x1F, ColourDepth::indexed256, {231, 19, false, false, false}},
        {"current field, 256 colours", 0x71, ColourDepth::indexed256, {19, 248, false, false, false}},
        {"field left, 256 colours", 0x17, ColourDepth::indexed256, {248, 19, false, false, false}},
        {"help, 256 colours", 0x3F, ColourDepth::indexed256, {231, 37, false, false, false}},
        {"end, 256 colours", 0x07, ColourDepth::indexed256, {248, 16, false, false, false}},
        {"box, direct colour", 0x1F, ColourDepth::direct, {0xFFFFFF, 0x0000AA, false, false, false}},
        {"brown, direct colour", 0x06, ColourDepth::direct, {0xAA5500, 0x000000, false, false, false}},
        {"box, 16 colours", 0x1F, ColourDepth::ansi16, {15, 4, false, false, false}},
        {"current field, 16 colours", 0x71, ColourDepth::ansi16, {4, 7, false, false, false}},
        {"help, 16 colours", 0x3F, ColourDepth::ansi16, {15, 6, false, false, false}},
        {"red on brown, 16 colours", 0x64, ColourDepth::ansi16, {1, 3, false, false, false}},
        {"box, 8 colours: bright as bold", 0x1F, ColourDepth::ansi8, {7, 4, true, false, false}},
        {"field left, 8 colours", 0x17, ColourDepth::ansi8, {7, 4, false, false, false}},
        {"blink bit blinks", 0x9F, ColourDepth::ansi16, {15, 4, false, true, false}},
        {"current field, monochrome: reverse", 0x71, ColourDepth::none, {-1, -1, false, false, true}},
        {"box, monochrome: bold", 0x1F, ColourDepth::none, {-1, -1, true, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cell_colours(c.attribute, c.depth), c.colours);
    }
}

// A count between two known depths takes the lower one, as 88 does here; 0x1000000 is 2 to the
// 24th, one colour for each 24-bit value.
TEST(Colours, DepthFromTheTerminalsColourCount) {
    EXPECT_EQ(depth_of(0), ColourDepth::none);
    EXPECT_EQ(depth_of(8), ColourDepth::ansi8);
    EXPECT_EQ(depth_of(16), ColourDepth::ansi16);
    EXPECT_EQ(depth_of(88), ColourDepth::ansi16);
    EXPECT_EQ(depth_of(256), ColourDepth::indexed256);
    EXPECT_EQ(depth_of(0x1000000), ColourDepth::direct);
}

}  // namespace
}  // namespace frontends::terminal
