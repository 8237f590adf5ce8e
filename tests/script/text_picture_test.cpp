#include <gtest/gtest.h>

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

}  // namespace
