// The monitor's picture as front ends draw it: nine dots a cell, the blink, and the
// 4:3 tube in a window of any size.
#include <gtest/gtest.h>

#include <string>

#include "pictures/monitor.h"
#include "pictures/text_picture.h"
#include "platform/fonts.h"

namespace vpc {
namespace {

// One pixel row of a cell as text art: '#' for the foreground, '.' for the background.
std::string cell_row(const Framebuffer& picture, int column, int row, int y, std::uint8_t foreground) {
    // Columns and rows count from 1 and pixels from 0, so column 2 starts at x = 9. Any colour
    // other than the foreground becomes '.', so the art cannot show a wrong background; the tests
    // check that with single pixels.
    std::string art;
    for (int x = 0; x < pictures::monitor_cell_width_px; ++x)
        art += picture.at((column - 1) * pictures::monitor_cell_width_px + x,
                          (row - 1) * pictures::monitor_cell_height_px + y) == foreground
                   ? '#'
                   : '.';
    return art;
}

std::string glyph_row(std::uint8_t code, int y) {
    std::string art;
    // Bit 7 is the leftmost dot, so a font byte of 0x18 reads "...##...".
    for (int x = 0; x < 8; ++x) art += ((font_8x16[code][y] >> (7 - x)) & 1) != 0 ? '#' : '.';
    return art;
}

// The font is eight dots wide and the cell nine. For codes 0xC0 to 0xDF the ninth dot repeats the
// eighth, so that lines and blocks join across cells; for other codes it is background.
TEST(MonitorText, NineDotsACellTheNinthBlankOrRepeatedForLineDrawing) {
    TextScreen screen;
    // A visible cursor could draw into one of the cells compared below.
    screen.cursor_shape = CursorShape::hidden;
    // The low half of the attribute is the foreground, 15 for white, and the high half the
    // background, 1 for blue.
    screen.at(1, 1) = {'A', 0x1F};
    screen.at(2, 1) = {0xC4, 0x1F};  // horizontal line: joins the next cell
    screen.at(3, 1) = {0xCD, 0x1F};  // double horizontal line: the same
    screen.at(4, 1) = {0xB3, 0x1F};  // vertical line: not in 0xC0..0xDF, ninth dot blank
    screen.at(5, 1) = {0xDB, 0x1F};  // full block: repeated, so blocks touch
    screen.at(6, 1) = {0xB0, 0x1F};  // light shade: outside the range, a gap
    // No blink phase needs to be named: the cursor is hidden and no attribute has bit 7 set.
    const Framebuffer picture = pictures::monitor_text_picture(screen, {});
    // 80 columns of 9 dots and 25 rows of 16 lines.
    ASSERT_EQ(picture.width_px, 720);
    ASSERT_EQ(picture.height_px, 400);
    for (int y = 0; y < 16; ++y) {
        SCOPED_TRACE("pixel row " + std::to_string(y));
        EXPECT_EQ(cell_row(picture, 1, 1, y, 15), glyph_row('A', y) + ".");
        for (const int column : {2, 3, 5}) {
            const std::uint8_t code = screen.at(column, 1).ch;
            const std::string eight = glyph_row(code, y);
            // The expected ninth dot is the last of the glyph's eight, on or off as that one is.
            EXPECT_EQ(cell_row(picture, column, 1, y, 15), eight + eight.back()) << "code " << int(code);
        }
        EXPECT_EQ(cell_row(picture, 4, 1, y, 15), glyph_row(0xB3, y) + ".");
        EXPECT_EQ(cell_row(picture, 6, 1, y, 15), glyph_row(0xB0, y) + ".");
    }
    EXPECT_EQ(picture.at(8, 0), 1) << "the ninth dot is the cell's background, blue";
}

// Draws one screen in different phases. Only a character with bit 7 set in its attribute and the
// cursor may differ between them.
TEST(MonitorText, BlinkingCharactersAndTheCursorFollowThePhase) {
    TextScreen screen;
    // 0x9F is bit 7 for blink, background 1 and foreground 15.
    screen.at(1, 1) = {'A', 0x9F};  // blinking white on blue
    screen.at(2, 1) = {'A', 0x1F};  // steady
    screen.cursor_column = 3;
    screen.cursor_row = 1;
    screen.cursor_shape = CursorShape::underline;
    screen.at(3, 1) = {' ', 0x1E};

    // In a phase the first value is the characters and the second the cursor; true means shown.
    const Framebuffer on = pictures::monitor_text_picture(screen, {true, true});
    const Framebuffer off = pictures::monitor_text_picture(screen, {false, false});
    for (int y = 0; y < 16; ++y) {
        SCOPED_TRACE("pixel row " + std::to_string(y));
        EXPECT_EQ(cell_row(on, 1, 1, y, 15), glyph_row('A', y) + ".");
        EXPECT_EQ(cell_row(off, 1, 1, y, 15), ".........") << "hidden in its background";
        EXPECT_EQ(cell_row(off, 2, 1, y, 15), glyph_row('A', y) + ".") << "bit 7 clear: steady";
        // The cursor fills the two bottom rows of the cell, 14 and 15. The other 14, the last
        // argument, is the foreground colour from 0x1E.
        EXPECT_EQ(cell_row(on, 3, 1, y, 14), y >= 14 ? "#########" : ".........")
            << "the underline cursor, all nine dots, in the cell's foreground";
        EXPECT_EQ(cell_row(off, 3, 1, y, 14), ".........");
    }
    // Read as a colour, the high half of 0x9F would be 9 and not 1.
    EXPECT_EQ(off.at(0, 0), 1) << "bit 7 is blink, never a bright background";

    screen.cursor_shape = CursorShape::hidden;
    // The phase says the cursor is shown, but the hidden shape must win.
    const Framebuffer hidden = pictures::monitor_text_picture(screen, {true, true});
    EXPECT_EQ(cell_row(hidden, 3, 1, 15, 14), ".........");

    // One cell drawn again is the same as the whole picture in the new phase.
    Framebuffer redrawn = on;
    // The comparison needs the screen that the picture in redrawn was made from, so the shape goes
    // back to underline.
    screen.cursor_shape = CursorShape::underline;
    // From {true, true} to {false, true} only the blinking character changes, so this cell must go
    // blank. The cursor's cell below is drawn again in the state it already had and must come out
    // the same.
    pictures::draw_monitor_cell(redrawn, screen, 1, 1, {false, true});
    pictures::draw_monitor_cell(redrawn, screen, 3, 1, {false, true});
    EXPECT_EQ(redrawn.pixels, pictures::monitor_text_picture(screen, {false, true}).pixels);
}

TEST(MonitorText, BlinkRatesOfASixtyHertzMonitor) {
    struct Case {
        std::int64_t ms;
        pictures::BlinkPhase phase;
    };
    // At 60 frames a second the cursor changes every 8 frames, 133.3 ms, and the characters every
    // 16 frames, 266.7 ms. So 133 ms is still the first phase and 134 ms the second, and at 534 ms
    // both have come round to the start.
    const Case cases[] = {
        {0, {true, true}},    {133, {true, true}},   {134, {true, false}}, {266, {true, false}},
        {267, {false, true}}, {400, {false, false}}, {534, {true, true}},  {1067, {true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ms) + " ms");
        EXPECT_EQ(pictures::blink_phase_at(c.ms), c.phase);
    }
    // The answer is a point on the same clock as the first argument, not a delay: asked at 134, it
    // gives 267. The second argument says what blinks, the cursor first and then the characters,
    // the opposite order to a phase.
    EXPECT_EQ(pictures::next_blink_change_ms(0, {true, true}), 134) << "the cursor, 3.75 cycles a second";
    EXPECT_EQ(pictures::next_blink_change_ms(134, {true, false}), 267);
    EXPECT_EQ(pictures::next_blink_change_ms(0, {false, true}), 267)
        << "characters alone, 1.875 cycles a second";
    EXPECT_EQ(pictures::next_blink_change_ms(5000, {false, false}), -1) << "nothing blinks: no wake-up";

    TextScreen screen;
    EXPECT_TRUE(pictures::blinking_of(screen).cursor);
    EXPECT_FALSE(pictures::blinking_of(screen).characters);
    screen.cursor_shape = CursorShape::hidden;
    // 0x87 sets bit 7 in the very last cell, so a scan that stops short of the corner would miss
    // it.
    screen.at(80, 25).attr = 0x87;
    EXPECT_FALSE(pictures::blinking_of(screen).cursor);
    EXPECT_TRUE(pictures::blinking_of(screen).characters);
}

// The tube is as wide as the source and three quarters of that high, whatever the number of source
// lines, and it grows by whole multiples as long as one fits. For 640x480 on 1920x1080, 3 fits
// across but only 2 down, giving 1280x960 with margins of 640 / 2 = 320 and 120 / 2 = 60. A window
// too small for scale 1 gets the largest 4:3 picture that fits: 500x500 shows 500x375, with 125 /
// 2 rounded down to 62 above it.
TEST(Monitor, EveryPictureFillsTheSameFourByThreeTube) {
    struct Case {
        const char* name;
        PixelSize source, output;
        pictures::PictureRect expected;
    };
    const Case cases[] = {
        {"text at scale 1", {720, 400}, {720, 540}, {0, 0, 720, 540}},
        {"text at scale 2", {720, 400}, {1440, 1080}, {0, 0, 1440, 1080}},
        {"text, room for 1 and a bit: centred", {720, 400}, {1024, 768}, {152, 114, 720, 540}},
        {"text in a wide window", {720, 400}, {1500, 1000}, {390, 230, 720, 540}},
        {"text in a small square window", {720, 400}, {500, 500}, {0, 62, 500, 375}},
        {"text in a small wide window", {720, 400}, {1000, 300}, {300, 0, 400, 300}},
        {"640x480 at scale 2", {640, 480}, {1280, 960}, {0, 0, 1280, 960}},
        {"640x480 in the text window", {640, 480}, {720, 540}, {40, 30, 640, 480}},
        {"640x350, tall pixels", {640, 350}, {640, 480}, {0, 0, 640, 480}},
        {"720x348", {720, 348}, {1440, 1080}, {0, 0, 1440, 1080}},
        {"a full HD screen", {640, 480}, {1920, 1080}, {320, 60, 1280, 960}},
        {"nothing to show in", {640, 480}, {0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pictures::fit_monitor(c.source, c.output), c.expected);
    }
}

// Stretching by an uneven factor must repeat source lines as evenly as it can. Every source line
// is to appear either length / source times rounded down, or that number rounded up: 348 lines on
// 1080 appear 3 or 4 times.
TEST(Monitor, NearestNeighbourKeepsEveryLineWhole) {
    struct Case {
        const char* name;
        int source, length;
    };
    const Case cases[] = {
        {"400 text lines on 540", 400, 540}, {"350 lines on 480", 350, 480},
        {"348 lines on 1080", 348, 1080},    {"720 columns twice", 720, 1440},
        {"640 columns on 960", 640, 960},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> shown(static_cast<std::size_t>(c.source), 0);
        int previous = 0;
        for (int i = 0; i < c.length; ++i) {
            const int s = pictures::nearest_source(i, c.length, c.source);
            // Checked in order, so the source never steps back; with the upper bound below, it
            // also keeps the index into shown in range.
            ASSERT_GE(s, previous);
            ASSERT_LT(s, c.source);
            ++shown[s];
            previous = s;
        }
        const auto [fewest, most] = std::minmax_element(shown.begin(), shown.end());
        EXPECT_GE(*fewest, c.length / c.source) << "no source line lost or thinned";
        // This is length / source rounded up: (540 + 399) / 400 = 2 for the text lines.
        EXPECT_LE(*most, (c.length + c.source - 1) / c.source) << "none thicker than the next";
    }
    for (int i = 0; i < 1440; ++i)
        ASSERT_EQ(pictures::nearest_source(i, 1440, 720), i / 2) << "an exact multiple";
}

TEST(Monitor, PaintingARegionDrawsWhatThePictureHasThere) {
    Framebuffer source;
    source.width_px = 640;
    source.height_px = 350;
    source.pixels.assign(640 * 350, 0);
    // Source row 100. The column drawn next crosses it at x = 7 and is written later, so that one
    // pixel is 4.
    for (int x = 0; x < 640; ++x) source.pixels[100 * 640 + x] = 15;  // a one-pixel line
    for (int y = 0; y < 350; ++y) source.pixels[static_cast<std::size_t>(y) * 640 + 7] = 4;
    std::array<std::uint32_t, 16> colours{};
    // Sixteen distinct values with the colour's number in the low bits. None equals 0xDEADBEEF,
    // which fills the targets below to mark pixels that were not painted.
    for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = 0xFF000000u | static_cast<std::uint32_t>(i);

    const pictures::MonitorScaler scaler({640, 350}, {700, 500});
    // Scale 1 gives 640x480, so 60 spare columns and 20 spare rows leave margins of 30 and 10.
    ASSERT_EQ(scaler.picture(), (pictures::PictureRect{30, 10, 640, 480}));
    std::vector<std::uint32_t> whole(700 * 500, 0xDEADBEEF);
    scaler.paint(source, whole.data(), 700, colours);
    EXPECT_EQ(whole[0], colours[0]) << "black around the picture";
    int line_rows = 0;
    // Window column 300 lies inside the picture and away from the coloured column, which appears
    // at 30 + 7 = 37. 350 lines on 480 rows repeat a line once or twice.
    for (int y = 0; y < 500; ++y)
        line_rows += whole[static_cast<std::size_t>(y) * 700 + 300] == colours[15] ? 1 : 0;
    EXPECT_GE(line_rows, 1);
    EXPECT_LE(line_rows, 2) << "the line is one or two real pixels, never blurred";
    int column_px = 0;
    for (int x = 0; x < 700; ++x)
        column_px += whole[static_cast<std::size_t>(250) * 700 + x] == colours[4] ? 1 : 0;
    EXPECT_EQ(column_px, 1) << "scale 1 across";

    std::vector<std::uint32_t> part(700 * 500, 0xDEADBEEF);
    // The region takes in the place where the line and the column cross. The result is the
    // rectangle painted, in the window's pixels and not the source's.
    const pictures::PictureRect changed = scaler.paint(source, {0, 96, 16, 104}, part.data(), 700, colours);
    // An empty rectangle would let the loop below pass with nothing painted.
    ASSERT_GT(changed.width_px, 0);
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 700; ++x) {
            const bool inside = x >= changed.x_px && x < changed.x_px + changed.width_px &&
                                y >= changed.y_px && y < changed.y_px + changed.height_px;
            const std::size_t i = static_cast<std::size_t>(y) * 700 + x;
            // Inside the returned rectangle the part must equal the full painting, and outside it
            // the marker must be untouched, the black margin included.
            ASSERT_EQ(part[i], inside ? whole[i] : 0xDEADBEEF) << x << "," << y;
        }
}

}  // namespace
}  // namespace vpc
