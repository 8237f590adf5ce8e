// Text: glyphs of the 8x8 font placed by the justification, turned for vertical text,
// magnified by the size, clipped like lines.
#include <algorithm>
#include <bit>

#include "graphics_fixture.h"
#include "platform/fonts.h"

namespace {

using Text = graphics_test::GraphicsTest;
using vpc::font_8x8;

// What a glyph looks like as text art, upright or turned counter-clockwise.
std::string glyph_art(unsigned char code, bool turned = false) {
    std::string out;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Turned, output row y reads font column 7 - y and output column x reads font row x.
            // The top left of the art is then the font's top right pixel, which is a quarter turn
            // counter-clockwise.
            const int row = turned ? x : y, column = turned ? 7 - y : x;
            // Bit 7 is the leftmost pixel; the shift brings the wanted column up to it.
            out += (font_8x8[code][row] << column) & 0x80 ? '#' : '.';
        }
        out += '\n';
    }
    return out;
}

int glyph_pixels(std::string_view text) {
    int n = 0;
    // Taken as unsigned char, a code above 127 still gives a valid table index where plain char
    // may be negative.
    for (unsigned char c : text)
        for (auto bits : font_8x8[c]) n += std::popcount(bits);
    return n;
}

// The placement tests below tell characters apart by their art and count lit pixels; with equal or
// blank glyphs a swapped or undrawn character would pass them.
TEST(Font8x8, TheTestGlyphsAreDistinct) {
    ASSERT_NE(glyph_art('A'), glyph_art('B'));
    ASSERT_GT(glyph_pixels("A"), 10);
}

TEST_F(Text, HorizontalJustificationPlacesTheBox) {
    struct Case {
        const char* name;
        int horiz, vert;
        int left, top;  // of the text "AB" put at (100, 50)
    };
    // "AB" is 16 wide and 8 high. Centring takes off 8 across and 4 down, giving (92, 46); right
    // takes off the full 16, giving 84, and bottom the full 8, giving 42.
    const Case cases[] = {
        {"left, top", 0, 2, 100, 50},
        {"centre, top", 1, 2, 92, 50},
        {"right, top: ends in column 99", 2, 2, 84, 50},
        {"left, centre", 0, 1, 100, 46},
        {"left, bottom: ends in row 49", 0, 0, 100, 42},
        {"centre, centre", 1, 1, 92, 46},
        {"right, centre", 2, 1, 84, 46},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        graphics.settextjustify(c.horiz, c.vert);
        graphics.outtextxy(100, 50, "AB");
        EXPECT_EQ(art(c.left, c.top, 8, 8), glyph_art('A'));
        EXPECT_EQ(art(c.left + 8, c.top, 8, 8), glyph_art('B'));
        EXPECT_EQ(lit_pixels(), glyph_pixels("AB")) << "nothing else drawn";
    }
}

// Vertical text reads upwards: the first character at the bottom, every glyph turned.
TEST_F(Text, VerticalTextIsTurnedAndJustifiedAsABox) {
    struct Case {
        const char* name;
        int horiz, vert;
        int left, top;  // of the 8x16 box of "AB" put at (100, 50)
    };
    // Turned, the box is 8 wide and 16 high, so the amounts change places: centring gives 100 - 4
    // = 96 and 50 - 8 = 42, right gives 92 and bottom gives 34.
    const Case cases[] = {
        {"centre, centre", 1, 1, 96, 42},
        {"right, centre", 2, 1, 92, 42},
        {"left, top", 0, 2, 100, 50},
        {"left, bottom", 0, 0, 100, 34},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        graphics.settextstyle(0, 1, 1);
        graphics.settextjustify(c.horiz, c.vert);
        graphics.outtextxy(100, 50, "AB");
        EXPECT_EQ(art(c.left, c.top + 8, 8, 8), glyph_art('A', true));
        EXPECT_EQ(art(c.left, c.top, 8, 8), glyph_art('B', true));
        EXPECT_EQ(lit_pixels(), glyph_pixels("AB"));
    }
}

TEST_F(Text, SizeMagnifiesEveryFontPixel) {
    graphics.settextstyle(0, 0, 2);
    graphics.outtextxy(100, 50, "A");
    std::string halved;
    // Steps over the 16x16 result in 2x2 blocks. Each must be lit or dark as a whole, and its
    // first pixel then stands for the font pixel it came from.
    for (int y = 0; y < 16; y += 2) {
        for (int x = 0; x < 16; x += 2) {
            const auto block = art(100 + x, 50 + y, 2, 2);
            EXPECT_TRUE(block == "##\n##\n" || block == "..\n..\n") << x << "," << y;
            halved += block[0];
        }
        halved += '\n';
    }
    EXPECT_EQ(halved, glyph_art('A'));
}

TEST_F(Text, GlyphsAreClippedLikeLines) {
    struct Case {
        const char* name;
        int clip;
        int x, y;  // relative to the viewport (100, 100)-(139, 139)
    };
    // The viewport's origin is added with clipping on or off: -103 becomes screen column -3, and
    // (536, 376) becomes (636, 476), where only the glyph's top left 4x4 pixels are on the screen.
    const Case cases[] = {
        {"clip on, across the viewport's left edge", 1, -3, 0},
        {"clip on, across its right edge", 1, 36, 10},
        {"clip on, across its top edge", 1, 10, -5},
        {"clip on, across its bottom edge", 1, 10, 35},
        {"clip off, outside the viewport", 0, -3, -5},
        {"clip off, across the screen's left edge", 0, -103, 0},
        {"clip off, across the screen's bottom right corner", 0, 536, 376},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        graphics.setviewport(100, 100, 139, 139, c.clip);
        graphics.outtextxy(c.x, c.y, "A");
        const int left = 100 + c.x, top = 100 + c.y;
        const auto visible = [&](int x, int y) {
            return c.clip ? x >= 100 && x <= 139 && y >= 100 && y <= 139
                          : x >= 0 && x < 640 && y >= 0 && y < 480;
        };
        std::string expected = glyph_art('A'), seen;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const int sx = left + x, sy = top + y;
                // A row of the art is 8 characters and a line break, hence 9 to a row.
                if (!visible(sx, sy)) expected[y * 9 + x] = '.';
                // Tested before the framebuffer is read, since a glyph across the screen's edge
                // has pixels with no place in it.
                const bool on_screen = sx >= 0 && sx < 640 && sy >= 0 && sy < 480;
                seen += on_screen && graphics.framebuffer().at(sx, sy) ? '#' : '.';
            }
            seen += '\n';
        }
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), '#'), lit_pixels()) << "nothing drawn elsewhere";
    }
}

TEST_F(Text, OnlyTheGlyphsSetPixelsAreWritten) {
    // The line crosses the blank's 8x8 cell in row 3; if the cell's background were painted,
    // columns 0 to 7 would go dark.
    graphics.line(0, 3, 20, 3);
    graphics.outtextxy(0, 0, " ");
    EXPECT_EQ(row(3, 0, 21), std::string(21, '#'));
}

TEST_F(Text, RefusedSettingsKeepTheCurrentOnes) {
    // This call is accepted; each of the three after it has one value out of range, in turn the
    // justification, the font and the direction. Right and centre still hold at the end, so the
    // 8x8 glyph put at (100, 50) starts at (92, 46).
    graphics.settextjustify(2, 1);
    graphics.settextjustify(3, 1);
    EXPECT_EQ(graphics.graphresult(), -11);
    graphics.settextstyle(1, 0, 1);
    EXPECT_EQ(graphics.graphresult(), -11);
    graphics.settextstyle(0, 2, 1);
    EXPECT_EQ(graphics.graphresult(), -11);
    graphics.outtextxy(100, 50, "A");
    EXPECT_EQ(art(92, 46, 8, 8), glyph_art('A')) << "still right, centre, horizontal, size 1";
}

}  // namespace
