/*
 * Pins down how text becomes numbers, how numbers become text, and how raw standard output lands
 * on the screen. The two conversion tests are tables that need no machine. The StandardOutput
 * tests run on the machine fixture: they paint the screen with a known character and attribute,
 * place the cursor, print through pc::printf and read back cells and cursor. gotoxy counts from
 * the window's corner, while text, attrs and the cursor fields count from the screen's, so tests
 * that set a window use both.
 */
#include <cmath>
#include <string>

#include "platform/console.h"
#include "platform/runtime.h"
#include "tests/support/machine_fixture.h"

namespace platform_test {
namespace {

using StandardOutput = test_support::MachineTest;

TEST(Atof, ReadsTheLongestNumberAtTheStart) {
    struct Case {
        const char* name;
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"a field of ten digits", "1234567890", 1234567890.0},
        {"leading blanks", "   12.5", 12.5},
        {"tab and newline are blanks", "\t\n-3", -3.0},
        {"plus sign", "+.5", 0.5},
        {"no digit before the point", ".25", 0.25},
        {"no digit after the point", "7.", 7.0},
        {"a second point ends it", "1.2.3", 1.2},
        {"a sign after the digits ends it", "5-", 5.0},
        {"blanks inside end it", "1 2", 1.0},
        {"exponent", "1e3", 1000.0},
        {"negative exponent", "25E-1", 2.5},
        {"an e without digits is not an exponent", "1e", 1.0},
        {"an e with a bare sign is not an exponent", "2e+x", 2.0},
        {"no number", "abc", 0.0},
        {"only a sign", "-", 0.0},
        {"only a point", ".", 0.0},
        {"sign and point", "-.", 0.0},
        {"empty", "", 0.0},
        {"ten blanks, an untouched field", "          ", 0.0},
        {"no comma as a decimal point", "1,5", 1.0},
        {"rounded correctly", "0.1", 0.1},
        {"overflow", "1e999", HUGE_VAL},
        {"negative overflow", "-1e999", -HUGE_VAL},
        {"underflow", "1e-999", 0.0},
        {"overflow by leading zeros is no overflow", "0.000001e310", 1e304},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Exact equality is meant: 0.1 passes only if the result is the same double the compiler
        // makes from the literal.
        EXPECT_EQ(pc::atof(c.text), c.value);
    }
    // -0.0 compares equal to 0.0, so the table could not tell a lost sign.
    EXPECT_TRUE(std::signbit(pc::atof("-0")));
}

TEST(Gcvt, GeneralFormatWithoutTrailingZerosOrPoint) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0.0, "0"},
        {0.2, "0.2"},
        {0.4, "0.4"},
        {3 / 5.0, "0.6"},
        {0.8, "0.8"},
        {1.0, "1"},
        {-2.5, "-2.5"},
        {1.0 / 3.0, "0.3333333333"},
        {1e-5, "1e-05"},
        {123456789012.0, "1.23456789e+11"},
        {1234567890.0, "1234567890"},
        {-1.0e-300, "-1e-300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Ten digits need up to eight characters more: a sign, the point, e, the exponent's sign,
        // its three digits and the closing NUL.
        char buffer[10 + 8];
        EXPECT_STREQ(pc::gcvt(c.value, 10, buffer), c.text);
    }
}

// Standard output knows nothing of the window or the attribute: it writes characters
// over the cells' own attributes and scrolls the whole screen.
TEST_F(StandardOutput, WritesCharactersOnlyAndTakesNewlineAsCarriageReturnAndLineFeed) {
    cover_screen('.', 0x4F);
    window(10, 5, 20, 8);
    textattr(0x1E);
    gotoxy(1, 1);
    // The count is of characters given, so the newline is one: a, b, newline, c, d make 5.
    EXPECT_EQ(pc::printf("ab\n%s", "cd"), 5);
    EXPECT_EQ(text(5, 9, 13), ".ab..");
    EXPECT_EQ(attrs(5, 9, 13), "4f 4f 4f 4f 4f");
    EXPECT_EQ(text(6, 1, 3), "cd.");
    EXPECT_EQ(screen().cursor_column, 3);
    EXPECT_EQ(screen().cursor_row, 6);
}

TEST_F(StandardOutput, ScrollsTheWholeScreenPastTheBottomRightCell) {
    cover_screen('.', 0x4F);
    gotoxy(1, 2);
    pc::printf("second");
    gotoxy(79, 25);
    // x and y fill columns 79 and 80 of row 25; z wraps, which scrolls the screen up one row, so
    // "second" moves from row 2 to row 1.
    pc::printf("xyz");
    EXPECT_EQ(text(1, 1, 8), "second..");
    EXPECT_EQ(text(24, 75, 80), "....xy");
    EXPECT_EQ(text(25, 1, 4), "z   ");
    EXPECT_EQ(attrs(25, 1, 4), "4f 4f 4f 4f");
    EXPECT_EQ(screen().cursor_column, 2);
    EXPECT_EQ(screen().cursor_row, 25);

    pc::printf("\n");
    EXPECT_EQ(text(24, 1, 4), "z   ");
    EXPECT_EQ(screen().cursor_column, 1);
    EXPECT_EQ(screen().cursor_row, 25);
}

TEST_F(StandardOutput, BackspaceAndCarriageReturnWorkOnTheWholeRow) {
    cover_screen('.', 0x07);
    window(10, 5, 20, 8);
    gotoxy(1, 1);
    // a and b land in columns 10 and 11, the backspace returns to 11 where c replaces b, and the
    // carriage return goes to column 1 of the screen, not to the window's column 10.
    pc::printf("ab\bc\rd");
    EXPECT_EQ(text(5, 1, 12), "d........ac.");
}

}  // namespace
}  // namespace platform_test
