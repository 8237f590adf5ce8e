#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "pictures/text_picture.h"
#include "platform/fonts.h"

namespace {

TEST(TextPicture, CellsBecomeGlyphsInTheirColours) {
    vpc::TextScreen screen;
    screen.at(2, 1) = {'A', 0x9F};  // white on blue, with the blink bit
    screen.cursor_column = 3;
    screen.cursor_row = 1;
    screen.cursor_shape = vpc::CursorShape::underline;
    const vpc::Framebuffer picture = pictures::text_picture(screen);
    ASSERT_EQ(picture.width_px, 640);
    ASSERT_EQ(picture.height_px, 400);

    const auto& glyph = vpc::font_8x16['A'];
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            const bool lit = (glyph[y] >> (7 - x)) & 1;
            EXPECT_EQ(picture.at(8 + x, y), lit ? 15 : 1) << "blink is not a bright background";
        }
    }
    // The underline cursor: the cell's last two pixel rows in its foreground (light
    // grey on black for a blank cell), nothing above them.
    EXPECT_EQ(picture.at(16, 15), 7);
    EXPECT_EQ(picture.at(23, 14), 7);
    EXPECT_EQ(picture.at(16, 13), 0);
}

// Every code's 16 pixel rows as Debian's font files have them, read by font_glyphs.py
// with Python's own gzip and code page tables, not through the program's generated font.
std::vector<std::array<std::uint8_t, 16>> font_file_glyphs() {
    const std::string command = std::string(DEBIAN_PYTHON) + " " + FONT_GLYPHS_SCRIPT + " " + TEXT_FONT +
                                " " + TEXT_FONT_FALLBACK + " " + FONT_8;
    std::vector<std::array<std::uint8_t, 16>> glyphs;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return glyphs;
    char line[64];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::array<std::uint8_t, 16> glyph{};
        for (int row = 0; row < 16; ++row)
            glyph[row] = static_cast<std::uint8_t>(std::stoi(std::string(line + 2 * row, 2), nullptr, 16));
        glyphs.push_back(glyph);
    }
    if (pclose(pipe) != 0) glyphs.clear();
    return glyphs;
}

// A cell of a picture as text art, width dots by 16 rows: '#' foreground, '.' background,
// '?' anything else.
std::string cell_art(const vpc::Framebuffer& picture, int cell_width_px, int code, int foreground,
                     int background) {
    const int left = (code % 80) * cell_width_px;
    const int top = (code / 80) * 16;
    std::string art;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < cell_width_px; ++x) {
            const int pixel = picture.at(left + x, top + y);
            art += pixel == foreground ? '#' : pixel == background ? '.' : '?';
        }
        art += '\n';
    }
    return art;
}

// What a cell must look like: the glyph's eight dots, and for the monitor's nine-dot cells
// a ninth that is the background, except for the line-drawing codes 0xC0 to 0xDF, whose
// eighth dot is repeated so that their lines join the next cell's.
std::string expected_art(const std::array<std::uint8_t, 16>& glyph, int cell_width_px, int code, bool shown) {
    std::string art;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) art += shown && ((glyph[y] >> (7 - x)) & 1) ? '#' : '.';
        if (cell_width_px == 9) art += code >= 0xC0 && code <= 0xDF ? art.back() : '.';
        art += '\n';
    }
    return art;
}

// All 256 codes, steady and blinking, in the 8-dot picture and in both halves of the
// monitor's blink.
TEST(TextPicture, EveryCodeIsTheFontFilesGlyphWithTheNinthDotAndTheBlink) {
    const auto glyphs = font_file_glyphs();
    ASSERT_EQ(glyphs.size(), 256u) << "font_glyphs.py did not read the font files";
    struct Case {
        const char* name;
        std::uint8_t attr;
    };
    const Case cases[] = {{"yellow on blue", 0x1E}, {"blinking cyan on red", 0xC3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int foreground = c.attr & 0x0F;
        const int background = (c.attr >> 4) & 0x07;
        const bool blinks = (c.attr & 0x80) != 0;
        vpc::TextScreen screen;
        screen.cursor_shape = vpc::CursorShape::hidden;
        for (int code = 0; code < 256; ++code)
            screen.at(code % 80 + 1, code / 80 + 1) = {static_cast<std::uint8_t>(code), c.attr};
        const vpc::Framebuffer eight = pictures::text_picture(screen);
        const vpc::Framebuffer on = pictures::monitor_text_picture(screen, {true, true});
        const vpc::Framebuffer off = pictures::monitor_text_picture(screen, {false, true});
        for (int code = 0; code < 256; ++code) {
            SCOPED_TRACE("code " + std::to_string(code));
            const auto& glyph = glyphs[static_cast<std::size_t>(code)];
            EXPECT_EQ(cell_art(eight, 8, code, foreground, background), expected_art(glyph, 8, code, true))
                << "the 8-dot picture draws a blinking character as shown";
            EXPECT_EQ(cell_art(on, 9, code, foreground, background), expected_art(glyph, 9, code, true));
            EXPECT_EQ(cell_art(off, 9, code, foreground, background), expected_art(glyph, 9, code, !blinks))
                << "the blink's dark half";
        }
    }
}

}  // namespace
