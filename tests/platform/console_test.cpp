/*
 * Drives the window, cursor, colour and text calls of the console and reads the result back as
 * cells, attributes and cursor position. The cursor calls count from the window's corner, while
 * gettext, puttext and the fixture's text() and attrs() count from the screen's, and many expected
 * values turn on that difference. All the calls share one console state. A table whose cases
 * change it therefore resets the screen or sets its starting value in each round; the cursor shape
 * table instead depends on the order of its cases.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "platform/console.h"
#include "tests/support/machine_fixture.h"

namespace platform_test {
namespace {

using namespace std::string_literals;
using Console = test_support::MachineTest;

// One string for the whole structure lets a single comparison cover all its fields, and a failure
// shows them together. The two attributes are in hexadecimal, so each digit is one half of the
// byte.
std::string describe(const text_info& i) {
    char out[96];
    std::snprintf(out, sizeof out, "win %d,%d-%d,%d attr %02x norm %02x mode %d %dx%d cur %d,%d", i.winleft,
                  i.wintop, i.winright, i.winbottom, i.attribute, i.normattr, i.currmode, i.screenwidth,
                  i.screenheight, i.curx, i.cury);
    return out;
}

std::string window_and_cursor() {
    text_info info;
    gettextinfo(&info);
    char out[64];
    // The cursor is reported relative to the window, counting from 1, hence the - 1: in a window
    // from column 20, cursor column 1 is screen column 20 + 1 - 1 = 20.
    std::snprintf(out, sizeof out, "win %d,%d-%d,%d cursor %d,%d", info.winleft, info.wintop, info.winright,
                  info.winbottom, info.winleft + info.curx - 1, info.wintop + info.cury - 1);
    return out;
}

// A refused window leaves the window before it, (2,2)-(79,24), and the cursor alone.
TEST_F(Console, WindowIsTakenOnlyWhollyOnTheScreenAndMovesTheCursorToItsCorner) {
    struct Case {
        const char* name;
        int left, top, right, bottom;
        const char* expected;  // window and cursor in screen coordinates
    };
    const Case cases[] = {
        {"the form's box", 20, 3, 60, 21, "win 20,3-60,21 cursor 20,3"},
        {"one cell, bottom right", 80, 25, 80, 25, "win 80,25-80,25 cursor 80,25"},
        {"the whole screen", 1, 1, 80, 25, "win 1,1-80,25 cursor 1,1"},
        {"left 0", 0, 3, 60, 21, "win 2,2-79,24 cursor 7,9"},
        {"top 0", 20, 0, 60, 21, "win 2,2-79,24 cursor 7,9"},
        {"right 81", 20, 3, 81, 21, "win 2,2-79,24 cursor 7,9"},
        {"bottom 26", 20, 3, 60, 26, "win 2,2-79,24 cursor 7,9"},
        {"left past right", 61, 3, 60, 21, "win 2,2-79,24 cursor 7,9"},
        {"top below bottom", 20, 22, 60, 21, "win 2,2-79,24 cursor 7,9"},
        {"all negative", -5, -5, -1, -1, "win 2,2-79,24 cursor 7,9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        textmode(3);
        // The starting state differs from anything a case asks for. Cell (6,8) of this window is
        // screen cell (2 + 6 - 1, 2 + 8 - 1) = (7,9), away from the corner, so a refused window
        // that still moved the cursor would show.
        window(2, 2, 79, 24);
        gotoxy(6, 8);
        window(c.left, c.top, c.right, c.bottom);
        EXPECT_EQ(window_and_cursor(), c.expected);
    }
}

TEST_F(Console, GotoxyIsWindowRelativeAndIgnoresCellsOutsideTheWindow) {
    struct Case {
        const char* name;
        int x, y;
        int column, row;  // where the cursor is afterwards, screen coordinates
    };
    const Case cases[] = {
        {"top-left of the window", 1, 1, 10, 5},
        {"bottom-right of the window", 11, 4, 20, 8},
        {"one column too far", 12, 1, 11, 6},
        {"one row too far", 1, 5, 11, 6},
        {"column 0", 0, 1, 11, 6},
        {"row 0", 1, 0, 11, 6},
        {"negative", -1, -1, 11, 6},
        {"screen cell, not window cell", 25, 10, 11, 6},
    };
    // Columns 10 to 20 and rows 5 to 8 make 11 by 4 cells, so (11,4) is the last valid position
    // and (12,1) and (1,5) are the first ones beyond it.
    window(10, 5, 20, 8);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from window cell (2,2), screen cell (11,6), which is therefore the
        // expected position wherever the second call is ignored.
        gotoxy(2, 2);
        gotoxy(c.x, c.y);
        EXPECT_EQ(screen().cursor_column, c.column);
        EXPECT_EQ(screen().cursor_row, c.row);
        // The window's left edge is 10 and its top is 5, so window coordinates are screen
        // coordinates less 9 and 4.
        EXPECT_EQ(wherex(), c.column - 9);
        EXPECT_EQ(wherey(), c.row - 4);
    }
}

TEST_F(Console, ColourCallsKeepTheirOwnBitsOfTheAttribute) {
    enum class Call { textcolor, textbackground, textattr };
    struct Case {
        const char* name;
        int before;
        Call call;
        int argument;
        int after;
    };
    // The low four bits are the foreground, the next three the background and bit 7 is blink.
    // textcolor replaces foreground and blink: 0x17 with 0x8E keeps 0x10 and gives 0x9E.
    // textbackground replaces its three bits: 15 is cut to 7, so 0x01 becomes 0x71.
    const Case cases[] = {
        {"textcolor keeps the background", 0x17, Call::textcolor, 0x0E, 0x1E},
        {"textcolor sets blink from bit 7", 0x17, Call::textcolor, 0x8E, 0x9E},
        {"textcolor clears a blink bit", 0x9E, Call::textcolor, 0x01, 0x11},
        {"textcolor drops background bits of its argument", 0x17, Call::textcolor, 0x7F, 0x1F},
        {"textbackground keeps foreground and blink", 0x8F, Call::textbackground, 1, 0x9F},
        {"textbackground takes three bits only", 0x01, Call::textbackground, 15, 0x71},
        {"textbackground 0", 0x7F, Call::textbackground, 0, 0x0F},
        {"textattr takes the low byte", 0x07, Call::textattr, 0x1F1, 0xF1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the whole attribute, so nothing is left of the case before.
        textattr(c.before);
        switch (c.call) {
            case Call::textcolor: textcolor(c.argument); break;
            case Call::textbackground: textbackground(c.argument); break;
            case Call::textattr: textattr(c.argument); break;
        }
        text_info info;
        gettextinfo(&info);
        EXPECT_EQ(info.attribute, c.after);
    }
}

// The window is columns 11 to 14 of rows 3 and 4, on a screen of '.' in 07; shown are
// columns 10 to 15 of rows 2 to 5, so a write beside the window shows too.
TEST_F(Console, PutchWrapsScrollsAndActsOnItsFourControlCodes) {
    struct Case {
        const char* name;
        int x, y;  // cursor before, window-relative
        std::string input;
        std::vector<std::string> rows;  // rows 3 and 4, columns 10 to 15
        int wherex, wherey;
    };
    // Nine characters fill both rows of four, and the eighth already scrolls: "efgh" moves up and
    // "i" lands in a blank row. Scrolled-in cells are blanks, not the '.' of the background, which
    // tells a scrolled row from an untouched one. The last input needs its s suffix, as a plain
    // literal would end at its leading zero byte.
    const Case cases[] = {
        {"past the right edge to column 1 of the next row",
         1,
         1,
         "abcde",
         {
             ".abcd.",
             ".e....",
         },
         2,
         2},
        {"past the bottom row the window scrolls", 1, 1, "abcdefghi", {".efgh.", ".i   ."}, 2, 2},
        {"the window's last cell scrolls at once", 4, 2, "z", {"....z.", ".    ."}, 1, 2},
        {"backspace goes left and writes nothing", 1, 1, "ab\bc", {".ac...", "......"}, 3, 1},
        {"backspace stops at the window's left edge", 1, 2, "\b\bx", {"......", ".x...."}, 2, 2},
        {"carriage return to the window's column 1", 1, 1, "abc\rd", {".dbc..", "......"}, 2, 1},
        {"line feed keeps the column", 1, 1, "a\ncd", {".a....", "..cd.."}, 4, 2},
        {"line feed on the bottom row scrolls", 2, 2, "x\n", {"..x...", ".    ."}, 3, 2},
        {"bell writes nothing", 1, 1, "a\ab", {".ab...", "......"}, 3, 1},
        {"code 0, tab and escape are glyphs", 1, 1, "\0\t\x1b"s, {".<00><09><1b>..", "......"}, 4, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives up the small window of the case before, so that the background is laid on a full
        // screen.
        textmode(3);
        cover_screen('.', 0x07);
        window(11, 3, 14, 4);
        textattr(0x1E);
        gotoxy(c.x, c.y);
        // The cast keeps character codes above 127 from turning negative where char is signed.
        for (char ch : c.input) putch(static_cast<std::uint8_t>(ch));
        // Rows 2 and 5 lie just outside the window, so scrolling or a line feed that reached
        // beyond it would show here.
        EXPECT_EQ(text(2, 10, 15), "......");
        EXPECT_EQ(text(3, 10, 15), c.rows[0]);
        EXPECT_EQ(text(4, 10, 15), c.rows[1]);
        EXPECT_EQ(text(5, 10, 15), "......");
        EXPECT_EQ(wherex(), c.wherex);
        EXPECT_EQ(wherey(), c.wherey);
    }
}

TEST_F(Console, WrittenCellsAndScrolledInRowTakeTheCurrentAttribute) {
    cover_screen('.', 0x07);
    window(11, 3, 14, 4);
    textattr(0x1E);
    // One character more than the window's eight cells forces a scroll, so row 4 has one written
    // cell and three scrolled-in blanks, and all four must carry 1e.
    cprintf("abcdefghi");
    EXPECT_EQ(attrs(3, 10, 15), "07 1e 1e 1e 1e 07");
    EXPECT_EQ(attrs(4, 10, 15), "07 1e 1e 1e 1e 07");
    EXPECT_EQ(text(4, 10, 15), ".i   .");
}

TEST_F(Console, CprintfWritesEveryFormattedByteAndCountsThem) {
    textattr(0x17);
    // The count is 1 for the zero byte, 2 for "79", 1 for the bar, 6 for "1004.0" and 1 for the
    // last bar: 11. The zero byte is written and counted like any other and does not end the text.
    EXPECT_EQ(cprintf("%c%d|%-*.1f|", 0, 79, 6, 1004.0), 11);
    EXPECT_EQ(text(1, 1, 12), "<00>79|1004.0| ");
    EXPECT_EQ(attrs(1, 1, 3), "17 17 17");
}

TEST_F(Console, ClrscrBlanksTheWindowInTheCurrentAttributeAndHomesTheCursor) {
    cover_screen('.', 0x07);
    window(11, 3, 14, 4);
    textattr(0x4F);
    // Away from the corner, so that the homing done by clrscr can be seen.
    gotoxy(3, 2);
    clrscr();
    EXPECT_EQ(text(2, 10, 15), "......");
    EXPECT_EQ(text(3, 10, 15), ".    .");
    EXPECT_EQ(attrs(3, 10, 15), "07 4f 4f 4f 4f 07");
    EXPECT_EQ(text(4, 10, 15), ".    .");
    EXPECT_EQ(text(5, 10, 15), "......");
    EXPECT_EQ(window_and_cursor(), "win 11,3-14,4 cursor 11,3");
}

TEST_F(Console, GettextinfoReportsWindowAttributesAndTheWindowRelativeCursor) {
    window(10, 5, 20, 8);
    textattr(0x1F);
    gotoxy(3, 2);
    text_info info;
    gettextinfo(&info);
    // The current attribute has changed to 1f while the normal one is still 07, and the cursor is
    // given as window cell (3,2), not as screen cell (12,6).
    EXPECT_EQ(describe(info), "win 10,5-20,8 attr 1f norm 07 mode 3 80x25 cur 3,2");
}

TEST_F(Console, TextmodeGivesAClearedFullScreenInLightGrey) {
    // These four calls change the window, the attribute, the text and the cursor shape, each of
    // which textmode must put back.
    window(10, 5, 20, 8);
    textattr(0x1F);
    cprintf("text");
    _setcursortype(0);
    textmode(3);
    text_info info;
    gettextinfo(&info);
    EXPECT_EQ(describe(info), "win 1,1-80,25 attr 07 norm 07 mode 3 80x25 cur 1,1");
    for (int row = 1; row <= vpc::text_rows; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(text(row), std::string(80, ' '));
        EXPECT_EQ(attrs(row, 1, 3), "07 07 07");
    }
    EXPECT_EQ(screen().cursor_shape, vpc::CursorShape::underline);
}

TEST_F(Console, GettextAndPuttextUseScreenCoordinatesWhateverTheWindow) {
    cover_screen('.', 0x07);
    // The window shares no cell with the rectangle below, so a call that clipped to the window or
    // counted from its corner would miss the expected cells.
    window(30, 10, 40, 12);
    // Each cell is a character followed by its attribute, row by row. Columns 2 to 4 of rows 2 and
    // 3 are 3 x 2 = 6 cells, so 12 bytes; the zero is stored as a character too.
    const std::uint8_t cells[] = {'A', 0x1F, 'B', 0x2F, 'C', 0x3F, 'D', 0x4F, 0, 0x5F, 'F', 0x6F};
    ASSERT_EQ(puttext(2, 2, 4, 3, cells), 1);
    EXPECT_EQ(text(2, 1, 5), ".ABC.");
    EXPECT_EQ(text(3, 1, 5), ".D<00>F.");
    EXPECT_EQ(attrs(2, 1, 5), "07 1f 2f 3f 07");

    // The filler occurs nowhere in the cells, so a byte that gettext left unwritten would be
    // noticed.
    std::vector<std::uint8_t> back(sizeof cells, 0xEE);
    ASSERT_EQ(gettext(2, 2, 4, 3, back.data()), 1);
    EXPECT_EQ(back, std::vector<std::uint8_t>(std::begin(cells), std::end(cells)));
}

TEST_F(Console, GettextAndPuttextRefuseRectanglesNotWhollyOnTheScreen) {
    struct Case {
        const char* name;
        int left, top, right, bottom;
    };
    const Case cases[] = {
        {"left 0", 0, 1, 2, 2},      {"top 0", 1, 0, 2, 2},           {"right 81", 79, 1, 81, 2},
        {"bottom 26", 1, 24, 2, 26}, {"left past right", 5, 1, 4, 2}, {"top below bottom", 1, 5, 2, 4},
    };
    cover_screen('.', 0x07);
    // 4000 bytes are enough for the whole screen, two for each cell.
    const std::vector<std::uint8_t> source(2 * 80 * 25, 'X');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> buffer(2 * 80 * 25, 0xEE);
        EXPECT_EQ(gettext(c.left, c.top, c.right, c.bottom, buffer.data()), 0);
        EXPECT_EQ(buffer, std::vector<std::uint8_t>(2 * 80 * 25, 0xEE));
        // The version shows whether the console was changed at all, which complements the look at
        // the text after the loop.
        const std::uint64_t version = machine_.console().version();
        EXPECT_EQ(puttext(c.left, c.top, c.right, c.bottom, source.data()), 0);
        EXPECT_EQ(machine_.console().version(), version);
    }
    for (int row = 1; row <= vpc::text_rows; ++row) ASSERT_EQ(text(row), std::string(80, '.')) << row;
}

TEST_F(Console, SetcursortypeHidesShowsOrIgnores) {
    struct Case {
        int type;
        vpc::CursorShape shape;
    };
    // The order matters: 3 and -1 come after 1 and must leave the block it set, and the closing 0
    // shows that a valid type still takes effect after ignored ones.
    const Case cases[] = {{0, vpc::CursorShape::hidden}, {2, vpc::CursorShape::underline},
                          {1, vpc::CursorShape::block},  {3, vpc::CursorShape::block},
                          {-1, vpc::CursorShape::block}, {0, vpc::CursorShape::hidden}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        _setcursortype(c.type);
        EXPECT_EQ(screen().cursor_shape, c.shape);
    }
}

}  // namespace
}  // namespace platform_test
