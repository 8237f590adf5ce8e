// Viewport, pixels read back, closing graphics, and the glyph tables by code page 437.
#include <algorithm>

#include "graphics_fixture.h"
#include "platform/cp437.h"
#include "platform/fonts.h"

namespace {

using State = graphics_test::GraphicsTest;

// A clipping viewport goes in first, and each refused call asks for clipping off. Had one of them
// stored its origin or its flag, the line drawn at the end would start elsewhere or run past
// column 8.
TEST_F(State, ViewportsNotWhollyOnTheScreenAreRefused) {
    struct Case {
        const char* name;
        int left, top, right, bottom;
    };
    // Each case breaks one bound by a single pixel: 640 and 480 are one past the last column and
    // row.
    const Case cases[] = {
        {"left of the screen", -1, 0, 10, 10}, {"past the right edge", 0, 0, 640, 10},
        {"past the bottom", 0, 0, 10, 480},    {"above the screen", 0, -1, 10, 10},
        {"right before left", 10, 0, 9, 10},   {"bottom above top", 0, 10, 10, 9},
    };
    graphics.setviewport(2, 1, 8, 2, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        graphics.setviewport(c.left, c.top, c.right, c.bottom, 0);
        EXPECT_EQ(graphics.graphresult(), -11);
    }
    // Relative x from -5 to 20 is screen x from -3 to 22 in row 1, cut to the viewport's columns 2
    // to 8: seven pixels.
    graphics.line(-5, 0, 20, 0);  // still the viewport at (2,1), still clipping
    EXPECT_EQ(art(0, 0, 12, 3),
              "............\n"
              "..#######...\n"
              "............\n");
}

TEST_F(State, ASinglePixelViewportIsAllowed) {
    graphics.setviewport(639, 479, 639, 479, 1);
    EXPECT_EQ(graphics.graphresult(), 0);
    // The line covers screen columns 629 to 649, of which the viewport holds 639 alone.
    graphics.line(-10, 0, 10, 0);
    EXPECT_EQ(lit_pixels(), 1);
    EXPECT_EQ(graphics.framebuffer().at(639, 479), 15);
}

TEST_F(State, GetpixelReadsRelativeToTheViewport) {
    graphics.line(9, 19, 10, 20);  // screen (9,19) and (10,20)
    graphics.setviewport(10, 20, 30, 40, 1);
    struct Case {
        int x, y;
        unsigned colour;
    };
    // Reads are offset by the viewport but not clipped by it: (-1,-1) is screen (9,19), outside
    // the viewport and still 15. (629,459) is the screen's last pixel; the last three cases land
    // on column 640, row -1 and column -1 and read as 0.
    const Case cases[] = {
        {0, 0, 15},    {-1, -1, 15}, {1, 1, 0},   {-10, -20, 0},
        {629, 459, 0}, {630, 0, 0},  {0, -21, 0}, {-11, 0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(graphics.getpixel(c.x, c.y), c.colour) << c.x << "," << c.y;
}

TEST_F(State, ClearviewportClearsTheViewportOnly) {
    for (int y = 0; y < 4; ++y) graphics.line(0, y, 11, y);
    // The clear keeps to columns 2 to 8 of rows 1 and 2 even though clipping is off.
    graphics.setviewport(2, 1, 8, 2, 0);
    graphics.clearviewport();
    EXPECT_EQ(art(0, 0, 12, 4),
              "############\n"
              "##.......###\n"
              "##.......###\n"
              "############\n");
}

TEST_F(State, VersionGrowsWhenThePictureChanges) {
    auto version = graphics.version();
    graphics.line(0, 0, 5, 0);
    EXPECT_GT(graphics.version(), version);
    version = graphics.version();
    // Relative y -50 is screen row 50, above the viewport's top row 100. Neither setting a
    // viewport nor a line without a visible pixel may count as a change.
    graphics.setviewport(100, 100, 200, 200, 1);
    graphics.line(0, -50, 5, -50);  // clipped away
    EXPECT_EQ(graphics.version(), version);
    graphics.outtextxy(0, 0, "x");
    EXPECT_GT(graphics.version(), version);
}

TEST_F(State, ClosegraphLeavesGraphicsAndARestartIsClean) {
    graphics.line(0, 0, 5, 0);
    const auto version = graphics.version();
    graphics.closegraph();
    EXPECT_FALSE(graphics.active());
    EXPECT_GT(graphics.version(), version);
    EXPECT_EQ(graphics.getpixel(0, 0), 0u);
    graphics.line(0, 0, 5, 0);
    EXPECT_EQ(graphics.graphresult(), -1) << "no graphics to draw on";
    EXPECT_TRUE(graphics.framebuffer().pixels.empty());

    start();
    EXPECT_EQ(lit_pixels(), 0);
    // Style 3 is dashed: had it outlived closegraph, the line drawn after the restart would have
    // gaps from column 5 on.
    graphics.setlinestyle(3, 1, 1);
    graphics.settextjustify(1, 1);
    graphics.closegraph();
    start();
    graphics.line(0, 0, 15, 0);
    graphics.outtextxy(0, 10, "A");
    EXPECT_EQ(row(0, 0, 16), std::string(16, '#')) << "solid again";
    EXPECT_NE(row(10, 0, 8), "........") << "justified left, top again";
}

// The console fonts are ordered by their own glyph numbers; these codes sit elsewhere
// in them, so a lookup by position instead of by character shows here.
TEST(GlyphTables, FindEachCodeByItsCharacter) {
    using vpc::font_8x16;
    using vpc::font_8x8;
    const auto rows16 = [](unsigned char code) {
        return std::vector<int>(font_8x16[code].begin(), font_8x16[code].end());
    };

    EXPECT_TRUE(std::all_of(font_8x8[0].begin(), font_8x8[0].end(), [](auto r) { return r == 0; }));
    EXPECT_TRUE(std::all_of(font_8x16[' '].begin(), font_8x16[' '].end(), [](auto r) { return r == 0; }));
    EXPECT_TRUE(std::all_of(font_8x16[0xDB].begin(), font_8x16[0xDB].end(), [](auto r) { return r == 0xFF; }))
        << "full block";
    EXPECT_EQ(rows16(0xDC),
              std::vector<int>({0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255}))
        << "lower half block";
    EXPECT_NE(font_8x8[1], font_8x8[2]) << "white and black smiley";
    EXPECT_NE(font_8x8[1], font_8x8[0]);
    EXPECT_NE(font_8x16['A'], font_8x16['B']);

    // 0xC9, the top-left corner of a double box: nothing above its outer bar, both bars
    // reaching the right edge, two uprights below them all the way down.
    const auto corner = rows16(0xC9);
    const auto bar = std::find_if(corner.begin(), corner.end(), [](int r) { return r != 0; });
    ASSERT_NE(bar, corner.end());
    // The checks below read the two rows after the first bar, and the last one needs at least one
    // more row under them.
    ASSERT_LT(bar + 3, corner.end());
    EXPECT_EQ(*bar & 1, 1) << "reaches the right edge";
    EXPECT_EQ(*bar & 0x80, 0) << "not the left edge";
    EXPECT_GE(bar - corner.begin(), 4);
    EXPECT_EQ(*(bar + 2) & 1, 1) << "the inner bar reaches the right edge too";
    EXPECT_NE(*(bar + 1) & 1, 1) << "a gap between the bars";
    EXPECT_NE(corner.back(), 0);
    EXPECT_EQ(corner.back() & 1, 0);
    // Counts groups of neighbouring set bits by their left ends: a set bit counts when it is bit 7
    // or the bit to its left is clear. For 0b00110110 bits 5 and 2 count, giving 2.
    const auto runs = [](int r) {
        int count = 0;
        for (int x = 7; x >= 0; --x)
            if (((r >> x) & 1) != 0 && (x == 7 || ((r >> (x + 1)) & 1) == 0)) ++count;
        return count;
    };
    EXPECT_EQ(runs(corner.back()), 2) << "two uprights";
    EXPECT_TRUE(std::all_of(bar + 3, corner.end(), [&](int r) { return r == corner.back(); }));
}

TEST(Cp437, GraphicCharactersForControlCodes) {
    using vpc::cp437_to_unicode;
    // 0x01, 0x0F, 0x1F and 0x7F map to the symbols the code page shows for them, not to control
    // characters, while 0 stays 0. The code is held as an int, so a failure prints it as a number.
    const std::pair<int, char32_t> cases[] = {
        {0x00, 0},         {0x01, U'\u263A'}, {0x0F, U'\u263C'}, {0x1F, U'\u25BC'},
        {'A', U'A'},       {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0xB0, U'\u2591'},
        {0xC9, U'\u2554'}, {0xE1, U'\u00DF'}, {0xFF, U'\u00A0'},
    };
    for (const auto& [code, unicode] : cases) EXPECT_EQ(cp437_to_unicode[code], unicode) << code;
}

}  // namespace
