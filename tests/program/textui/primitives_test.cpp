/*
 * Checks the drawing and console helpers on an emulated text screen, one call at a time. Most
 * tests fill the screen with a known pattern, set a window, attribute and cursor that the helper
 * might wrongly depend on, make the call, and then compare three things: the cells that should
 * have changed, the pattern everywhere else, and the console state. Loops that draw call textmode
 * and fill_pattern anew for each case, so no case sees what the one before it left behind. Window
 * coordinates are relative, while cell, chars and the pictures use screen positions.
 */
#include "program/textui/primitives.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/console.h"
#include "tests/support/machine_fixture.h"
#include "text_art.h"

namespace textui_test {
namespace {

using Primitives = test_support::MachineTest;

TEST_F(Primitives, ShadowBoxDrawsFrameBodyAndShadowOnScreenPositions) {
    fill_pattern();
    // A caller's window and colours must play no part in where the box goes.
    window(3, 3, 12, 10);
    textattr(0x4E);
    gotoxy(4, 5);

    // The box is 60 - 20 + 1 = 41 columns by 21 - 3 + 1 = 19 rows, in attribute 1 * 16 + 15 =
    // 0x1F.
    shadow_box(20, 3, 60, 21, 1, 15);

    // The picture starts at column 18, row 2, so that untouched pattern is seen on all sides of
    // the box and its shadow.
    const std::vector<std::string> glyphs = {
        "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", "xx╔═══════════════════════════════════════╗xxxx",
        "xx║                                       ║  xx", "xx║                                       ║  xx",
        "xx║                                       ║  xx", "xx║                                       ║  xx",
        "xx║                                       ║  xx", "xx║                                       ║  xx",
        "xx║                                       ║  xx", "xx║                                       ║  xx",
        "xx║                                       ║  xx", "xx║                                       ║  xx",
        "xx║                                       ║  xx", "xx║                                       ║  xx",
        "xx║                                       ║  xx", "xx║                                       ║  xx",
        "xx║                                       ║  xx", "xx║                                       ║  xx",
        "xx║                                       ║  xx", "xx╚═══════════════════════════════════════╝  xx",
        "xxxx                                         xx", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
    };
    std::vector<std::string> attrs;
    attrs.push_back(std::string(47, 'p'));
    attrs.push_back("pp" + std::string(41, 'w') + "pppp");
    // The shadow lies two columns right and one row down: columns 61 and 62 from row 4 on, then
    // row 22 from column 22 to 62. The top row of the box therefore has none beside it.
    for (int row = 4; row <= 21; ++row) attrs.push_back("pp" + std::string(41, 'w') + "kkpp");
    attrs.push_back("pppp" + std::string(41, 'k') + "pp");
    attrs.push_back(std::string(47, 'p'));

    expect_picture(screen(), 18, 2, glyphs, attrs);
    expect_pattern_outside(screen(), 18, 2, 64, 23);

    // A box that is drawn does not give the caller's window back: it leaves the full screen as the
    // window, its own attribute in force, and the cursor on the first cell inside the frame.
    const text_info after = console_state();
    EXPECT_EQ(after.winleft, 1);
    EXPECT_EQ(after.wintop, 1);
    EXPECT_EQ(after.winright, 80);
    EXPECT_EQ(after.winbottom, 25);
    EXPECT_EQ(after.attribute, 0x1F);
    EXPECT_EQ(screen().cursor_column, 21);
    EXPECT_EQ(screen().cursor_row, 4);
}

TEST_F(Primitives, ShadowBoxRefusesBoxesThatAreFlatOrLeaveTheScreen) {
    struct Case {
        const char* name;
        int X1, Y1, X2, Y2;
    };
    // Each case breaks one limit: the corners must differ in both directions, run left to right,
    // and stay within 80 columns and 25 rows.
    const Case cases[] = {
        {"X1 equal to X2", 20, 3, 20, 21}, {"Y1 equal to Y2", 20, 3, 60, 3},  {"X2 of 81", 20, 3, 81, 21},
        {"Y2 of 26", 20, 3, 60, 26},       {"X1 right of X2", 60, 3, 20, 21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        textmode(3);
        fill_pattern();
        window(3, 4, 50, 20);
        textattr(0x4E);
        gotoxy(5, 6);
        const text_info before = console_state();

        shadow_box(c.X1, c.Y1, c.X2, c.Y2, 1, 15);

        // The rectangle from 0 to -1 is empty, so the pattern must be intact in every cell.
        expect_pattern_outside(screen(), 0, 0, -1, -1);
        // A refused box also leaves window, attribute and cursor alone, unlike one that is drawn.
        expect_same_state(console_state(), before);
    }
}

TEST_F(Primitives, ShadowBoxOfTwoRowsOrTwoColumnsHasOnlyCorners) {
    struct Case {
        const char* name;
        int X1, Y1, X2, Y2;
        int first_column, first_row;  // of the pictures
        std::vector<std::string> glyphs, attrs;
    };
    // The smallest boxes that are still drawn, one step from the flat ones refused above, and one
    // touching the last column and row, where the shadow would need column 81 and row 26.
    const Case cases[] = {
        {"two rows high, no side cells",
         10,
         5,
         16,
         6,
         9,
         4,
         {"xxxxxxxxxx", "x╔═════╗xx", "x╚═════╝  ", "xxx       ", "xxxxxxxxxx"},
         {"pppppppppp", "pwwwwwwwpp", "pwwwwwwwkk", "pppkkkkkkk", "pppppppppp"}},
        {"two columns wide, nothing between the corners",
         10,
         5,
         11,
         8,
         9,
         4,
         {"xxxxxx", "x╔╗xxx", "x║║  x", "x║║  x", "x╚╝  x", "xxx  x", "xxxxxx"},
         {"pppppp", "pwwppp", "pwwkkp", "pwwkkp", "pwwkkp", "pppkkp", "pppppp"}},
        // The shadow has no room at the corner of the screen; nothing else may pay for it.
        {"in the bottom-right corner, shadow cut off",
         76,
         22,
         80,
         25,
         74,
         21,
         {"xxxxxxx", "xx╔═══╗", "xx║   ║", "xx║   ║", "xx╚═══╝"},
         {"ppppppp", "ppwwwww", "ppwwwww", "ppwwwww", "ppwwwww"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        textmode(3);
        fill_pattern();
        shadow_box(c.X1, c.Y1, c.X2, c.Y2, 1, 15);
        expect_picture(screen(), c.first_column, c.first_row, c.glyphs, c.attrs);
        // The far edges follow from the picture's size: the first case starts at column 9 and is
        // 10 wide, so it ends at 9 + 10 - 1 = 18.
        const int last_column = c.first_column + static_cast<int>(c.attrs.front().size()) - 1;
        const int last_row = c.first_row + static_cast<int>(c.attrs.size()) - 1;
        expect_pattern_outside(screen(), c.first_column, c.first_row, last_column, last_row);
        // The cursor goes to X1 + 1, Y1 + 1 even where the box has no inside; in the first two
        // cases that cell is part of the frame.
        EXPECT_EQ(screen().cursor_column, c.X1 + 1);
        EXPECT_EQ(screen().cursor_row, c.Y1 + 1);
    }
}

// The window neither clips nor offsets the BIOS write: only the cursor decides.
TEST_F(Primitives, WritecharFillsCellsFromTheCursorAndLeavesItThere) {
    struct Case {
        const char* name;
        int left, top, right, bottom;  // window
        int x, y;                      // gotoxy in it
        int count;
        int first_column, row;  // screen cells expected written
    };
    // In the second case gotoxy(9, 2) is screen cell 30 + 9 - 1 = 38, 10 + 2 - 1 = 11. Six cells
    // reach column 43, three past the window's edge at 40.
    const Case cases[] = {
        {"ten cells from column 5", 1, 1, 80, 25, 5, 7, 10, 5, 7},
        {"past the right edge of a small window", 30, 10, 40, 12, 9, 2, 6, 38, 11},
        {"one cell", 1, 1, 80, 25, 80, 25, 1, 80, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        textmode(3);
        fill_pattern();
        window(c.left, c.top, c.right, c.bottom);
        // Differs from the 0x71 written below, so the colour can only come from writechar's
        // arguments.
        textattr(0x07);
        gotoxy(c.x, c.y);
        const text_info before = console_state();

        // 7 is the background and 1 the foreground: 7 * 16 + 1 = 0x71, the letter 'r' below.
        writechar('A', 7, 1, c.count);

        expect_pattern_outside(screen(), c.first_column, c.row, c.first_column + c.count - 1, c.row);
        EXPECT_EQ(chars(screen(), c.row, c.first_column, c.first_column + c.count - 1),
                  std::string(c.count, 'A'));
        EXPECT_EQ(colours(screen(), c.row, c.first_column, c.first_column + c.count - 1),
                  std::string(c.count, 'r'));
        expect_same_state(console_state(), before);
    }
}

TEST_F(Primitives, WritecharKeepsTheLowEightBitsOfTheAttribute) {
    writechar('B', 15, 15, 1);
    EXPECT_EQ(cell(1, 1), (vpc::Cell{'B', 0xFF}));
    // Lands on the same cell as the "B", because writechar does not advance the cursor.
    writechar('C', 16 + 3, 15, 1);  // 19 * 16 + 15 = 0x13F
    EXPECT_EQ(cell(1, 1), (vpc::Cell{'C', 0x3F}));
}

TEST_F(Primitives, ReadCharGivesTheCharacterUnderTheCursor) {
    window(10, 5, 30, 15);
    textattr(0x4E);
    clrscr();
    // Screen cell 10 + 3 - 1 = 12, 5 + 2 - 1 = 6, the one read back at the end.
    gotoxy(3, 2);
    EXPECT_EQ(read_char(), 32) << "a cell blanked by clrscr";
    writechar(0, 7, 1, 1);
    EXPECT_EQ(read_char(), 0) << "a cell written with code 0";
    writechar(201, 1, 15, 1);
    // Must not come back negative, as 201 held in a signed 8-bit char would: 201 - 256 = -55.
    EXPECT_EQ(read_char(), 201) << "a code above 127";
    EXPECT_EQ(wherex(), 3);
    EXPECT_EQ(wherey(), 2);
    EXPECT_EQ(cell(12, 6).ch, 201) << "the window-relative cell (3, 2)";
}

TEST_F(Primitives, VideoPairsAreExactWhateverTheAttributeWas) {
    // Includes both target values, so a helper that merely swapped the colours would fail, and
    // values with the top bit set, which must not survive.
    const int previous[] = {0x00, 0x07, 0x17, 0x71, 0x8F, 0xF0, 0xFF, 0xCE};
    for (int attribute : previous) {
        SCOPED_TRACE(attribute);
        textattr(attribute);
        reverse_video();
        EXPECT_EQ(console_state().attribute, 0x71);
        // Set again so that normal_video also starts from the listed attribute and not from the
        // 0x71 just set.
        textattr(attribute);
        normal_video();
        EXPECT_EQ(console_state().attribute, 0x17);
    }
}

TEST_F(Primitives, VideoPairsAndBeepLeaveScreenWindowAndCursor) {
    fill_pattern();
    window(5, 5, 20, 10);
    gotoxy(3, 4);
    const text_info before = console_state();

    reverse_video();
    normal_video();
    beep();

    expect_pattern_outside(screen(), 0, 0, -1, -1);
    text_info after = console_state();
    // The attribute is the one part meant to change, so it is evened out before the rest is
    // compared.
    after.attribute = before.attribute;
    expect_same_state(after, before);
    // Exactly one, so the two video calls make no sound.
    EXPECT_EQ(frontend_.beeps(), 1);
}

}  // namespace
}  // namespace textui_test
