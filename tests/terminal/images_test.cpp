/*
 * Checks the ways a framebuffer of PC colour numbers is turned into terminal output: scaled
 * pictures, sixel data, kitty graphics commands and block character art. Small pictures are drawn
 * by hand with a few helpers, encoded, and then compared as text, byte for byte, or after being
 * decoded back to pixels. An external decoder is used for sixel where it is installed; the kitty
 * payload is decoded here and read as a PNG. The last group draws through the graphics device, so
 * that the texts it records can appear in the art as real characters.
 */
#include "pictures/images.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/graphics_device.h"
#include "test_support.h"
#include "tests/support/graphics_rig.h"
#include "tests/support/pixel_art.h"

namespace frontends::terminal {
namespace {

using testing::read_png;
using testing::TempFolder;

// One byte per pixel, row after row, all in colour 0. The cast comes before the multiplication so
// that the product is formed in the wider type.
vpc::Framebuffer blank(int width, int height) {
    vpc::Framebuffer picture;
    picture.width_px = width;
    picture.height_px = height;
    picture.pixels.assign(static_cast<std::size_t>(width) * height, 0);
    return picture;
}

// There is no bounds check: x and y must lie inside the picture. An x past the right edge would
// land in the next row.
void set(vpc::Framebuffer& picture, int x, int y, std::uint8_t colour) {
    picture.pixels[static_cast<std::size_t>(y) * picture.width_px + x] = colour;
}

// Draws a one-pixel outline; right and bottom are inclusive, so a frame around a whole 70 x 23
// picture ends at 69 and 22. The corners are set twice, to the same colour.
void frame(vpc::Framebuffer& picture, int left, int top, int right, int bottom, std::uint8_t colour) {
    for (int x = left; x <= right; ++x) set(picture, x, top, colour), set(picture, x, bottom, colour);
    for (int y = top; y <= bottom; ++y) set(picture, left, y, colour), set(picture, right, y, colour);
}

// One character per pixel, '.' for colour 0 and a hexadecimal digit for the others, so a failed
// comparison shows both pictures.
std::string art_of(const vpc::Framebuffer& picture) { return test_support::pixel_art(picture); }

TEST(ScalePicture, ShrinkingKeepsOnePixelLines) {
    vpc::Framebuffer source = blank(24, 8);
    // Halving makes each result pixel stand for 2 x 2 source pixels. The frame's lines lie at odd
    // and even positions alike (x 1 and 22, y 1 and 6), so taking just the even columns and rows
    // would lose the left and top ones. The dot at 9,3 has to arrive at 4,1.
    frame(source, 1, 1, 22, 6, 15);
    set(source, 9, 3, 14);  // a lone dot of the curve
    EXPECT_EQ(art_of(pictures::scale_picture(source, 12, 4)),
              "FFFFFFFFFFFF\n"
              "F...E......F\n"
              "F..........F\n"
              "FFFFFFFFFFFF\n");
}

TEST(ScalePicture, GrowingRepeatsPixels) {
    vpc::Framebuffer source = blank(3, 2);
    set(source, 0, 0, 1);
    set(source, 2, 1, 4);
    // Each source pixel becomes a 2 x 2 block: the one at 2,1 fills columns 4 and 5 of rows 2 and
    // 3, with no blending between neighbours.
    EXPECT_EQ(art_of(pictures::scale_picture(source, 6, 4)),
              "11....\n"
              "11....\n"
              "....44\n"
              "....44\n");
}

// Every colour, lines one pixel wide, a height that is not a whole number of six-row
// sixel bands: what an independent decoder makes of the image is the framebuffer.
TEST(SixelImage, DecodesToTheFramebuffersPixels) {
    if (!testing::program_exists("sixel2png"))
        GTEST_SKIP() << "sixel2png (Debian's libsixel-bin) is not installed";
    // 23 rows are three full bands of six and one of five, so the last band is only partly used.
    vpc::Framebuffer picture = blank(70, 23);
    // Each colour gets two neighbouring columns, the second one pixel lower, so the bars begin and
    // end at different bits of a band. The last bar reaches x 63, inside the width of 70.
    for (int colour = 0; colour < 16; ++colour)
        for (int y = 2; y < 12; ++y)
            set(picture, 2 + colour * 4, y, static_cast<std::uint8_t>(colour)),
                set(picture, 3 + colour * 4, y + 1, static_cast<std::uint8_t>(colour));
    frame(picture, 0, 14, 69, 22, 15);
    // The sawtooth runs from row 14 to row 22 and crosses the frame, so several colours share a
    // band and some columns.
    for (int x = 0; x < 70; ++x) set(picture, x, 14 + (x % 9), 14);

    const TempFolder folder;
    testing::write_file(folder.file("picture.six"), pictures::sixel_image(picture));
    const auto decoded =
        testing::run({"sixel2png", "-i", folder.file("picture.six"), "-o", folder.file("picture.png")});
    // A failed decoder run stops the test here with the tool's own output, before a missing PNG is
    // read.
    ASSERT_EQ(decoded.status, 0) << decoded.output;
    const auto image = read_png(folder.file("picture.png"));
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->width, picture.width_px);
    ASSERT_EQ(image->height, picture.height_px);
    vpc::Framebuffer back = blank(image->width, image->height);
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x)
            set(back, x, y, static_cast<std::uint8_t>(image->pc_colour_at(x, y)));
    // Colour numbers are compared, not RGB values: the decoded pixels have first been mapped back
    // to PC colours.
    EXPECT_EQ(art_of(back), art_of(picture));
}

// The sixel of a picture at the terminal's size is that of the scaled picture, byte for
// byte, whether the encoder grows it itself or the picture is shrunk first; and the
// decoder sees the scaled picture.
TEST(SixelImage, AtAnySizeIsTheScaledPicturesSixel) {
    vpc::Framebuffer picture = blank(70, 23);
    frame(picture, 0, 0, 69, 22, 15);
    // One pixel per column, scattered over the rows by the factor 5 and cycling through the 16
    // colours, so a row or column that is dropped or doubled at the wrong place changes the
    // result.
    for (int x = 0; x < 70; ++x) set(picture, x, (x * 5) % 23, static_cast<std::uint8_t>(x % 16));
    struct Case {
        const char* name;
        int width;
        int height;
    };
    // The sizes cover whole factors, mixed repeats, shrinking, and growing one way while shrinking
    // the other. At 157 columns from 70 the factor is about 2.24, so source columns cannot all be
    // repeated equally often. A height of 61 leaves a last band of a single row, and a height of 5
    // does not fill even one band.
    const Case cases[] = {
        {"1:1", 70, 23},
        {"grown evenly", 140, 46},
        {"grown unevenly", 157, 61},
        {"grown a little", 71, 24},
        {"wider, shorter", 150, 20},
        {"shrunk", 35, 12},
        {"taller, narrower", 40, 80},
        {"one band", 300, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The left side hands the target size to the encoder; the right side scales first and
        // encodes at 1:1. Any difference in how the two pick source pixels shows up as differing
        // bytes.
        EXPECT_EQ(pictures::sixel_image(picture, c.width, c.height),
                  pictures::sixel_image(pictures::scale_picture(picture, c.width, c.height)));
    }

    // The skip stands after the loop on purpose of order: the byte comparisons above need no
    // decoder and have already run when the tool is absent.
    if (!testing::program_exists("sixel2png"))
        GTEST_SKIP() << "sixel2png (Debian's libsixel-bin) is not installed";
    const TempFolder folder;
    testing::write_file(folder.file("grown.six"), pictures::sixel_image(picture, 157, 61));
    const auto decoded =
        testing::run({"sixel2png", "-i", folder.file("grown.six"), "-o", folder.file("grown.png")});
    ASSERT_EQ(decoded.status, 0) << decoded.output;
    const auto image = read_png(folder.file("grown.png"));
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->width, 157);
    ASSERT_EQ(image->height, 61);
    vpc::Framebuffer back = blank(157, 61);
    for (int y = 0; y < 61; ++y)
        for (int x = 0; x < 157; ++x) set(back, x, y, static_cast<std::uint8_t>(image->pc_colour_at(x, y)));
    EXPECT_EQ(art_of(back), art_of(pictures::scale_picture(picture, 157, 61)));
}

TEST(SixelImage, RepeatsAreRunLengthCoded) {
    // Six rows fill exactly one band, so each sixel has its six bits set: 63 plus the offset 63 is
    // 126, the character '~'. The expected string also shows that just the colour in use is
    // defined, not the whole palette.
    const vpc::Framebuffer picture = blank(640, 6);
    // One band, colour 0 only: "#0" and a single run of 640 full sixels.
    EXPECT_EQ(pictures::sixel_image(picture), "\x1bP0;1;0q\"1;1;640;6#0;2;0;0;0#0!640~-\x1b\\");
}

// Collects six bits per digit and emits a byte as soon as eight are there. For "TWFu", T is 19 and
// W is 22: twelve bits, 0x4D6, of which the upper eight give 0x4D, 'M', and four wait for the next
// digit. Bits left over at the end are dropped.
std::string base64_decoded(std::string_view text) {
    std::string bytes;
    unsigned value = 0;
    int bits = 0;
    for (const char c : text) {
        int digit = -1;
        if (c >= 'A' && c <= 'Z')
            digit = c - 'A';
        else if (c >= 'a' && c <= 'z')
            digit = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            digit = c - '0' + 52;
        else if (c == '+')
            digit = 62;
        else if (c == '/')
            digit = 63;
        // Skips whatever is outside the alphabet, which includes the '=' padding at the end.
        if (digit < 0) continue;
        // Used bits are never cleared; they move up and fall off the top of the unsigned value,
        // and the mask below keeps them out of the byte.
        value = (value << 6) | static_cast<unsigned>(digit);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>((value >> bits) & 0xFF);
        }
    }
    return bytes;
}

TEST(KittyImage, ChunksCarryAPngOfTheFramebuffer) {
    vpc::Framebuffer picture = blank(300, 200);
    frame(picture, 0, 0, 299, 199, 15);
    // The scattered pixels make the PNG harder to compress than a bare frame would be.
    for (int x = 0; x < 300; ++x) set(picture, x, (x * 7) % 200, static_cast<std::uint8_t>(x % 16));
    const std::string image = pictures::kitty_image(picture, 40, 13);

    // Chunks of at most 4096 payload bytes; the first one says what to do, the last one
    // has m=0.
    ASSERT_TRUE(image.starts_with("\x1b_Ga=T,f=100,i=1,q=2,C=1,c=40,r=13,m="));
    std::string payload;
    std::size_t start = 0;
    int chunks = 0;
    bool last = false;
    while (start < image.size()) {
        // Checked at each turn, this also proves that the chunks follow each other directly: start
        // is the byte after the previous chunk's end mark.
        ASSERT_EQ(image.compare(start, 3, "\x1b_G"), 0);
        const std::size_t semicolon = image.find(';', start);
        const std::size_t end = image.find("\x1b\\", semicolon);
        ASSERT_NE(end, std::string::npos);
        ASSERT_LE(end - semicolon - 1, 4096u);
        // Relies on m being the last key before the semicolon. The value is overwritten for each
        // chunk, so after the loop it tells about the final one.
        last = image.compare(semicolon - 3, 3, "m=0") == 0;
        // The payload is joined before it is decoded, so a chunk need not end on a whole group of
        // four digits.
        payload.append(image, semicolon + 1, end - semicolon - 1);
        // Steps over the two bytes of the end mark, ESC and the backslash.
        start = end + 2;
        ++chunks;
    }
    EXPECT_TRUE(last);
    const TempFolder folder;
    testing::write_file(folder.file("picture.png"), base64_decoded(payload));
    const auto decoded = read_png(folder.file("picture.png"));
    ASSERT_TRUE(decoded.has_value());
    ASSERT_EQ(decoded->width, 300);
    ASSERT_EQ(decoded->height, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            ASSERT_EQ(decoded->pc_colour_at(x, y), picture.at(x, y)) << x << "," << y;
}

// '#' where a cell shows white ink, '.' where it is black.
std::string ink_of(const pictures::SymbolPicture& art) {
    std::string ink;
    for (int row = 0; row < art.rows; ++row) {
        for (int column = 0; column < art.columns; ++column) {
            const pictures::SymbolCell& cell = art.at(column, row);
            // A blank shows nothing of its foreground, so a white foreground there is not ink; a
            // white background is ink under any character.
            const bool shows_foreground = cell.ch != U' ' && cell.ch != 0;
            ink += (shows_foreground && cell.foreground == 15) || cell.background == 15 ? '#' : '.';
        }
        ink += '\n';
    }
    return ink;
}

TEST(SymbolPicture, FrameLinesLandInTheirCells) {
    vpc::Framebuffer picture = blank(16 * pictures::symbol_grid_px, 8 * pictures::symbol_grid_px);
    // A cell is two pixels wide and high, so lines at 1 and at 30 or 14 fall in the first and last
    // cells: 30/2 is column 15 and 14/2 is row 7. Ink in a neighbouring cell would mean that a
    // line had moved.
    frame(picture, 1, 1, 30, 14, 15);
    struct Case {
        const char* name;
        pictures::SymbolSet symbols;
        std::string ink;
    };
    const Case cases[] = {
        {"quadrants", pictures::SymbolSet::unicode_blocks,
         "################\n"
         "#..............#\n"
         "#..............#\n"
         "#..............#\n"
         "#..............#\n"
         "#..............#\n"
         "#..............#\n"
         "################\n"},
        // A corner holds one quadrant, which no half block shows better than a blank.
        {"half blocks lose the corners", pictures::SymbolSet::half_blocks,
         ".##############.\n"
         "#..............#\n"
         "#..............#\n"
         "#..............#\n"
         "#..............#\n"
         "#..............#\n"
         "#..............#\n"
         ".##############.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const pictures::SymbolPicture art = symbol_picture(picture, 16, 8, c.symbols);
        // The size is asserted first because ink_of indexes the cells by the art's own columns and
        // rows.
        ASSERT_EQ(art.cells.size(), 16u * 8u);
        EXPECT_EQ(ink_of(art), c.ink);
    }
}

// Which quadrants (top left 1, top right 2, bottom left 4, bottom right 8) a block
// character inks with its foreground; -1 for any other character.
int quadrants_of(char32_t ch) {
    // The index is the sum of the quadrants shown: 1 + 4 = 5, both left quadrants, is the left
    // half block U+258C. Index 0 is the blank and 15 the full block, so a quadrant set has an
    // answer for each mask.
    static constexpr char32_t by_mask[16] = {U' ',      U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C',
                                             U'\u259E', U'\u259B', U'\u2597', U'\u259A', U'\u2590', U'\u259C',
                                             U'\u2584', U'\u2599', U'\u259F', U'\u2588'};
    for (int mask = 0; mask < 16; ++mask)
        if (by_mask[mask] == ch) return mask;
    return -1;
}

// Every two-colour pattern of a cell's 2 x 2 pixels, in every pair of PC colours, comes
// back as the quadrant character and colours that show it exactly: more patterns than
// one canvas row of chafa holds, drawn by one SymbolArt that drew another size first.
TEST(SymbolPicture, EveryTwoColourPatternIsShownExactly) {
    constexpr int columns = 120;
    // 120 pairs of colours times 14 masks make 1680 patterns. Starting b at a + 1 leaves no
    // pattern out, since swapping the colours is the same as inverting the mask; masks 0 and 15
    // are absent because they show a single colour.
    std::vector<std::array<std::uint8_t, 4>> patterns;
    for (int a = 0; a < 16; ++a)
        for (int b = a + 1; b < 16; ++b)
            for (int mask = 1; mask < 15; ++mask) {
                // Bit q of the mask chooses b, otherwise a. With a 0, b 4 and mask 5 the pattern
                // is 4, 0, 4, 0: the left half in colour 4.
                std::array<std::uint8_t, 4> pattern{};
                for (int q = 0; q < 4; ++q)
                    pattern[static_cast<std::size_t>(q)] = static_cast<std::uint8_t>((mask >> q) & 1 ? b : a);
                patterns.push_back(pattern);
            }
    // Rounds up to whole rows; 1680 patterns at 120 a row give 14.
    const int rows = static_cast<int>(patterns.size() + columns - 1) / columns;
    vpc::Framebuffer picture = blank(columns * pictures::symbol_grid_px, rows * pictures::symbol_grid_px);
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        const int column = static_cast<int>(i) % columns;
        const int row = static_cast<int>(i) / columns;
        // Pixel q lies at q % 2 across and q / 2 down, the same order as the bits that
        // quadrants_of returns. The check below depends on the two agreeing.
        for (int q = 0; q < 4; ++q)
            set(picture, column * 2 + q % 2, row * 2 + q / 2, patterns[i][static_cast<std::size_t>(q)]);
    }

    pictures::SymbolArt symbol_art;
    // The result is not looked at. The call leaves the drawer with a 4 x 4 size behind it, so
    // anything it keeps from there would spoil the larger picture.
    symbol_art.draw(blank(8, 8), 4, 4, pictures::SymbolSet::unicode_blocks);
    const pictures::SymbolPicture art =
        symbol_art.draw(picture, columns, rows, pictures::SymbolSet::unicode_blocks);
    ASSERT_EQ(art.cells.size(), static_cast<std::size_t>(columns) * rows);
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        // Patterns were laid out row by row, and the cells are stored the same way, so one index
        // serves both.
        const pictures::SymbolCell& cell = art.cells[i];
        const int mask = quadrants_of(cell.ch);
        ASSERT_GE(mask, 0) << "cell " << i << ": U+" << std::hex << static_cast<unsigned>(cell.ch);
        // Compares the colour seen in each quadrant, not the character: a glyph and its inverse
        // with the colours exchanged show the same and both pass.
        for (int q = 0; q < 4; ++q)
            ASSERT_EQ((mask >> q) & 1 ? cell.foreground : cell.background,
                      patterns[i][static_cast<std::size_t>(q)])
                << "cell " << i << ", quadrant " << q;
    }
}

TEST(SymbolPicture, HalfBlocksKeepToTheLinuxConsolesGlyphs) {
    vpc::Framebuffer picture = blank(10 * pictures::symbol_grid_px, 5 * pictures::symbol_grid_px);
    frame(picture, 1, 1, 18, 8, 15);
    // Adds a yellow staircase that crosses the white frame, two pixels across for each one down,
    // so some cells hold mixed shapes that the few allowed glyphs can merely approximate.
    for (int x = 0; x < 20; ++x) set(picture, x, (x / 2) % 10, 14);
    const pictures::SymbolPicture art =
        pictures::symbol_picture(picture, 10, 5, pictures::SymbolSet::half_blocks);
    for (const pictures::SymbolCell& cell : art.cells) {
        SCOPED_TRACE(static_cast<unsigned>(cell.ch));
        // The allowed set is the blank, the upper, lower, left and right halves and the full
        // block; a quadrant character fails here.
        EXPECT_TRUE(cell.ch == U' ' || cell.ch == U'\u2580' || cell.ch == U'\u2584' || cell.ch == U'\u258C' ||
                    cell.ch == U'\u2590' || cell.ch == U'\u2588');
    }
}

// Sextants split a cell into thirds: a picture of 2 x 3 pixels a cell keeps every
// one-pixel line in its cell.
TEST(SymbolPicture, SextantsKeepFrameLinesInTheirCells) {
    vpc::Framebuffer picture = blank(16 * 2, 8 * 3);
    // With three pixel rows to a cell, row 1 lies in the top cells and row 22 in the bottom ones
    // (22/3 is 7), each on the middle third of its cell.
    frame(picture, 1, 1, 30, 22, 15);
    picture.pixels[static_cast<std::size_t>(12) * picture.width_px + 9] = 15;  // a dot in the middle third
    const pictures::SymbolPicture art =
        pictures::symbol_picture(picture, 16, 8, pictures::SymbolSet::sextants);
    // The dot at 9,12 shows in column 9/2 = 4 and row 12/3 = 4.
    EXPECT_EQ(ink_of(art),
              "################\n"
              "#..............#\n"
              "#..............#\n"
              "#..............#\n"
              "#...#..........#\n"
              "#..............#\n"
              "#..............#\n"
              "################\n");
    for (const pictures::SymbolCell& cell : art.cells) {
        SCOPED_TRACE(static_cast<unsigned>(cell.ch));
        // Sextants have 64 patterns. Unicode gives 60 of them this range; the other four are the
        // blank, the full block and the left and right halves, which are listed separately.
        EXPECT_TRUE(cell.ch == U' ' || cell.ch == U'\u2588' || cell.ch == U'\u258C' || cell.ch == U'\u2590' ||
                    (cell.ch >= U'\U0001FB00' && cell.ch <= U'\U0001FB3B'));
    }
}

// What the graphics screen drew, as symbol art with its texts as characters.
class SymbolTexts : public ::testing::Test {
protected:
    void SetUp() override {
        // Driver 0 asks for detection, so the mode is filled in by initgraph; the driver file is
        // looked for in the folder given.
        int driver = 0, mode = 0;
        graphics.initgraph(&driver, &mode, folder.path().c_str());
        ASSERT_TRUE(graphics.active());
    }
    // Hands over the pixels together with the recorded texts, so the art can put characters where
    // the framebuffer alone holds nothing but their pixels.
    pictures::SymbolPicture art(int columns, int rows) {
        return symbol_art(drawer, graphics.framebuffer(), graphics.texts(), columns, rows,
                          pictures::SymbolSet::unicode_blocks);
    }
    // The characters of a row of the art from column first on.
    static std::u32string row_of(const pictures::SymbolPicture& art, int row, int first, int length) {
        // The range first to first + length must lie inside the art's columns.
        std::u32string out;
        for (int column = first; column < first + length; ++column) out += art.at(column, row).ch;
        return out;
    }

    // Declared before graphics, so the folder with the driver is destroyed after it.
    test_support::DriverFolder folder{test_support::driver_640x480};
    vpc::Graphics graphics;
    pictures::SymbolArt drawer;
};

// The plots' cases on 640 x 480 in 67 x 25 cells of 9.55 x 19.2 pixels: the point's
// justification decides which character's middle lands in which cell.
TEST_F(SymbolTexts, TextsStandInTheirCellsWithoutBlotsBesideThem) {
    struct Case {
        const char* name;
        int horiz, direction, x, y;
        const char* text;
        int column, row;  // of the first character in the art
    };
    // The first case, traced: "0.5" ends at x 109 and its characters are 8 pixels wide, so the
    // last one's middle is at 105. 105/9.55 is column 10, which puts the first at 8; 269/19.2 is
    // row 14. For the vertical text, y 219 is row 11 and holds the fifth of nine characters, so
    // the first stands in row 7.
    const Case cases[] = {
        {"right-justified: the last character's middle, x 105, in column 10", 2, 0, 109, 269, "0.5", 8, 14},
        {"centred: the middle one's, x 199, in column 20", 1, 0, 199, 379, "0.2", 19, 19},
        {"left-justified: the first one's, x 104, in column 10", 0, 0, 100, 100, "AB", 10, 5},
        {"vertical: a column read downwards, centred on y 219", 1, 1, 44, 219, "Magnitude", 4, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts the graphics anew for each case; a text left from the case before would be
        // counted among the others below.
        SetUp();
        // Horizontally 0 is left, 1 centre and 2 right; the fixed 1 centres the text on y.
        graphics.settextjustify(c.horiz, 1);
        graphics.settextstyle(0, c.direction, 1);
        graphics.outtextxy(c.x, c.y, c.text);
        const pictures::SymbolPicture shown = art(67, 25);
        const std::string text = c.text;
        const int length = static_cast<int>(text.size());
        for (int i = 0; i < length; ++i) {
            const int column = c.direction == 1 ? c.column : c.column + i;
            const int row = c.direction == 1 ? c.row + i : c.row;
            const pictures::SymbolCell& cell = shown.at(column, row);
            EXPECT_EQ(cell.ch, static_cast<char32_t>(text[static_cast<std::size_t>(i)]))
                << column << "," << row;
            EXPECT_EQ(cell.foreground, 15);
            EXPECT_EQ(cell.background, 0);
        }
        // Counts the cells that are not blank. The texts contain no spaces, so the count must
        // equal their length, and one more would be a leftover of the text's pixels.
        int others = 0;
        for (const pictures::SymbolCell& cell : shown.cells) others += cell.ch != U' ';
        EXPECT_EQ(others, length) << "only the characters: no blot beside them";
    }
}

TEST_F(SymbolTexts, ATextThatDoesNotFitStaysSymbols) {
    // The same drawing is turned into art twice. At 20 columns the 27 characters cannot fit and
    // the text's pixels are drawn as blocks, in row 1 because y 100 lies in the second of eight
    // rows of 60 pixels. At 67 columns they fit, in row 5.
    graphics.outtextxy(0, 100, "Normalized Frequency = f/fN");  // 27 characters
    const pictures::SymbolPicture narrow = art(20, 8);
    for (const pictures::SymbolCell& cell : narrow.cells) EXPECT_FALSE(cell.ch >= U'A' && cell.ch <= U'z');
    EXPECT_NE(row_of(narrow, 1, 0, 20), std::u32string(20, U' ')) << "its blot";
    EXPECT_EQ(row_of(art(67, 25), 5, 0, 27), U"Normalized Frequency = f/fN");
}

// A line under a text stays where the characters do not cover it; a text cleared off the
// screen is gone from the art too.
TEST_F(SymbolTexts, LinesStayAndClearedTextsGo) {
    // The line at y 104 runs through the text's own height, so both fall in art row 5, and the
    // characters have to win in columns 10 and 11.
    graphics.line(0, 104, 639, 104);
    graphics.outtextxy(100, 100, "AB");
    pictures::SymbolPicture shown = art(67, 25);
    EXPECT_EQ(row_of(shown, 5, 10, 2), U"AB");
    EXPECT_NE(shown.at(30, 5).ch, U' ') << "the line beside the text";
    // Clearing affects the viewport alone. Columns 0 to 30 end near x 296 and lie wholly inside
    // it, while column 40 starts near x 382, where the line must survive.
    graphics.setviewport(0, 0, 300, 200, 1);
    graphics.clearviewport();
    // The art is a snapshot, so it has to be drawn again to see the clearing.
    shown = art(67, 25);
    EXPECT_EQ(row_of(shown, 5, 0, 31), std::u32string(31, U' ')) << "text and line cleared up to x 300";
    EXPECT_NE(shown.at(40, 5).ch, U' ') << "the line right of the cleared part";
}

}  // namespace
}  // namespace frontends::terminal
