// Lines: the exact pixels, clipping at the viewport or the screen, line styles.
#include <climits>

#include "graphics_fixture.h"
#include "platform/internal/draw.h"

namespace {

using Lines = graphics_test::GraphicsTest;

// One pixel per major-axis step, both ends drawn, the nearest minor coordinate with a
// tie going to the larger one, whichever end comes first.
TEST_F(Lines, ExactPixelsInEitherDirection) {
    struct Case {
        const char* name;
        int x1, y1, x2, y2;
        std::string art;  // the 12x4 top-left corner
    };
    const Case cases[] = {
        {"shallow", 0, 0, 11, 3,
         "##..........\n"
         "..####......\n"
         "......####..\n"
         "..........##\n"},
        {"steep", 1, 0, 2, 3,
         ".#..........\n"
         ".#..........\n"
         "..#.........\n"
         "..#.........\n"},
        {"diagonal", 0, 3, 3, 0,
         "...#........\n"
         "..#.........\n"
         ".#..........\n"
         "#...........\n"},
        // At x = 2 the exact line is at 0.5: the tie goes down the screen, both ways.
        {"tie, rising", 0, 0, 4, 1,
         "##..........\n"
         "..###.......\n"
         "............\n"
         "............\n"},
        {"tie, falling", 0, 1, 4, 0,
         "...##.......\n"
         "###.........\n"
         "............\n"
         "............\n"},
        {"horizontal", 2, 1, 9, 1,
         "............\n"
         "..########..\n"
         "............\n"
         "............\n"},
        {"one point", 5, 2, 5, 2,
         "............\n"
         "............\n"
         ".....#......\n"
         "............\n"},
        // The whole int range: exact without overflow, and no walk over 2^32 pixels.
        {"corner to corner of the int plane", INT_MIN, INT_MIN, INT_MAX, INT_MAX,
         "#...........\n"
         ".#..........\n"
         "..#.........\n"
         "...#........\n"},
        {"from two billion rows up", 0, -2000000000, 7, 3,
         ".......#....\n"
         ".......#....\n"
         ".......#....\n"
         ".......#....\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        graphics.line(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(art(0, 0, 12, 4), c.art) << "forwards";
        start();
        graphics.line(c.x2, c.y2, c.x1, c.y1);
        EXPECT_EQ(art(0, 0, 12, 4), c.art) << "backwards";
    }
}

TEST_F(Lines, ClippingCutsAtTheViewportOrOnlyAtTheScreen) {
    // The "shallow" line of screen (0,0)-(11,3), given relative to a viewport at (2,1).
    graphics.setviewport(2, 1, 8, 2, 1);
    graphics.line(-2, -1, 9, 2);
    EXPECT_EQ(art(0, 0, 12, 4),
              "............\n"
              "..####......\n"
              "......###...\n"
              "............\n");
    start();
    graphics.setviewport(2, 1, 8, 2, 0);
    graphics.line(-2, -1, 9, 2);
    EXPECT_EQ(art(0, 0, 12, 4),
              "##..........\n"
              "..####......\n"
              "......####..\n"
              "..........##\n");
}

TEST_F(Lines, WithoutClippingNothingIsWrittenOffTheScreen) {
    graphics.setviewport(600, 400, 639, 479, 0);
    graphics.line(0, 0, 100, 0);                // runs off the right edge
    graphics.line(-700, 79, 100, 79);           // the whole bottom row and beyond both ends
    graphics.line(INT_MAX - 5, 0, INT_MAX, 0);  // the offset would overflow an int
    graphics.line(0, -1000, 100, -1000);        // above the screen
    EXPECT_EQ(row(400, 596, 44), "....########################################");
    EXPECT_EQ(lit_pixels(), 40 + 640);
}

// A line reaching far off the screen shows exactly the pixels it would have had on a
// screen big enough for all of it.
TEST_F(Lines, FarOffScreenLinesAreTheVisiblePartOfTheWholeLine) {
    struct Case {
        const char* name;
        int x1, y1, x2, y2;                   // on the screen of 640x480
        int shift_x, shift_y, width, height;  // the reference screen holds the line shifted
    };
    const Case cases[] = {
        {"steep, from y = -32000", 3, -32000, 9, 3, 0, 32000, 16, 32004},
        {"shallow, from x = -32000", -32000, 1, 11, 3, 32000, 0, 32012, 4},
        {"steep, into the screen's bottom edge", 2, 479, 11, 32767, 0, 0, 16, 32768},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        graphics.line(c.x1, c.y1, c.x2, c.y2);
        vpc::Framebuffer whole{c.width, c.height, std::vector<std::uint8_t>(std::size_t(c.width) * c.height)};
        vpc::internal::draw_line(whole, {0, 0, c.width - 1, c.height - 1}, c.x1 + c.shift_x, c.y1 + c.shift_y,
                                 c.x2 + c.shift_x, c.y2 + c.shift_y, 0xFFFF, 15);
        int seen = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 12; ++x) {
                const int wx = x + c.shift_x, wy = y + c.shift_y;
                const bool expected = wx < c.width && wy < c.height && whole.at(wx, wy) != 0;
                ASSERT_EQ(graphics.framebuffer().at(x, y) != 0, expected) << "at " << x << "," << y;
                seen += expected;
            }
        EXPECT_GT(seen, 0);
    }
}

TEST_F(Lines, StylesRepeatTheirPatternFromTheFirstPoint) {
    struct Case {
        const char* name;
        int style;
        unsigned pattern;
        int x1, x2;
        std::string row;  // screen row 0, x = 0..31
    };
    const Case cases[] = {
        {"solid", 0, 1, 0, 31, "################################"},
        {"dotted", 1, 1, 0, 31, "##..##..##..##..##..##..##..##.."},
        {"centre", 2, 1, 0, 31, "########...##...########...##..."},
        {"dashed", 3, 1, 0, 31, "#####...#####...#####...#####..."},
        {"dashed, drawn leftwards", 3, 1, 31, 0, "...#####...#####...#####...#####"},
        {"dashed, starting off the screen", 3, 1, -3, 28, "##...#####...#####...#####......"},
        {"user pattern", 4, 0x8001, 0, 31, "#..............##..............#"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        graphics.setlinestyle(c.style, c.pattern, 1);
        ASSERT_EQ(graphics.graphresult(), 0);
        graphics.line(c.x1, 0, c.x2, 0);
        EXPECT_EQ(row(0, 0, 32), c.row);
    }
}

TEST_F(Lines, DashesFollowTheMajorAxis) {
    graphics.setlinestyle(3, 1, 1);
    graphics.line(0, 0, 3, 15);
    std::string dashes;
    for (int y = 0; y < 16; ++y) dashes += row(y, 0, 4).find('#') != std::string::npos ? '#' : '.';
    EXPECT_EQ(dashes, "#####...#####...");
}

TEST_F(Lines, RefusedLineStylesKeepTheCurrentOne) {
    graphics.setlinestyle(3, 1, 1);
    const std::pair<int, int> refused[] = {{5, 1}, {-1, 1}, {0, 3}, {0, 0}};
    for (const auto& [style, thickness] : refused) {
        graphics.setlinestyle(style, 1, thickness);
        EXPECT_EQ(graphics.graphresult(), -11) << style << "," << thickness;
    }
    graphics.line(0, 0, 15, 0);
    EXPECT_EQ(row(0, 0, 16), "#####...#####...");
}

TEST_F(Lines, RectangleIsFourLinesInViewportCoordinates) {
    graphics.setviewport(1, 0, 639, 479, 1);
    graphics.rectangle(1, 0, 6, 2);
    EXPECT_EQ(art(0, 0, 12, 4),
              "..######....\n"
              "..#....#....\n"
              "..######....\n"
              "............\n");
}

}  // namespace
