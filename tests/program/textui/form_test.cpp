/*
 * Pins down what the entry form shows and how it reacts to keys, by playing scripts on a simulated
 * machine and comparing the resulting screen, cursor, window and beeps. Most tests go through
 * run_form, which adds a final F10 so that coeff_box returns and its last state can be inspected.
 * One test compares the first screen cell by cell, a table covers editing and movement, and two
 * loops cover the key codes without a meaning of their own. F5 ends the process, so run_to_f5 sets
 * up its own machine and reports through stderr and the exit code.
 */
#include "program/textui/form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "form_fixture.h"
#include "platform/console.h"
#include "platform/machine.h"
#include "text_art.h"

namespace textui_test {
namespace {

// Short names for the tables below; the enum's values are the letters N and D, which also begin
// the field names there.
constexpr Side N = Side::numerator;
constexpr Side D = Side::denominator;

// With an empty script the final F10 is the first key read, so run.start is the untouched form and
// the cursor check on the returned state describes it too.
TEST(Form, StartScreenIsTheBoxWithTwoColumnsOfBlankFields) {
    const FormRun run = run_form({});
    ASSERT_TRUE(run.returned);
    const vpc::TextScreen& s = run.start;

    // Columns 18 to 64, rows 2 to 23; everything else is light grey background.
    const std::vector<std::string> glyphs = {
        "                                               ", "  ╔═══════════════════════════════════════╗    ",
        "  ║         FILTER COEFFICIENTS           ║    ", "  ╠══════════════════╤════════════════════╣    ",
        "  ║     NUMERATOR    │     DENOMINATOR    ║    ", "  ╟──────────────────┼────────────────────╢    ",
        "  ║ z-0              │ z-0                ║    ", "  ║ z-1              │ z-1                ║    ",
        "  ║ z-2              │ z-2                ║    ", "  ║ z-3              │ z-3                ║    ",
        "  ║ z-4              │ z-4                ║    ", "  ║ z-5              │ z-5                ║    ",
        "  ║ z-6              │ z-6                ║    ", "  ║ z-7              │ z-7                ║    ",
        "  ║ z-8              │ z-8                ║    ", "  ║ z-9              │ z-9                ║    ",
        "  ║z-10              │z-10                ║    ", "  ╟──────────────────┴────────────────────╢    ",
        "  ║    F1 HELP    F5 Quit    F10 PLOT     ║    ", "  ╚═══════════════════════════════════════╝    ",
        "                                               ", "                                               ",
    };
    // One letter per cell, in step with the glyphs. The ten r cells start at offset 9 of the
    // seventh string: column 18 + 9 = 27, row 2 + 6 = 8, the first numerator field. The k cells
    // are the box's shadow, two columns to the right and one row down.
    const std::vector<std::string> attrs = {
        "ggggggggggggggggggggggggggggggggggggggggggggggg", "ggwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwgggg",
        "ggwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwkkgg", "ggwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwkkgg",
        "ggwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwkkgg", "ggwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwkkgg",
        "ggwwwwwwwrrrrrrrrrrwwwwwwwwwwwwwwwwwwwwwwwwkkgg", "ggwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwkkgg",
        "ggwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwkkgg", "ggwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwkkgg",
        "ggwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwkkgg", "ggwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwkkgg",
        "ggwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwkkgg", "ggwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwkkgg",
        "ggwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwkkgg", "ggwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwkkgg",
        "ggwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwkkgg", "ggwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwkkgg",
        "ggwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwkkgg", "ggwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwkkgg",
        "ggggkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkgg", "ggggggggggggggggggggggggggggggggggggggggggggggg",
    };
    expect_picture(s, 18, 2, glyphs, attrs);
    for (int row = 1; row <= vpc::text_rows; ++row) {
        // The picture covers 47 columns, so on its rows 17 cells to the left and 16 to the right
        // remain to be checked, 80 in all; on the other rows the whole line must be empty
        // background.
        const bool pictured = row >= 2 && row <= 23;
        SCOPED_TRACE("screen row " + std::to_string(row));
        EXPECT_EQ(chars(s, row, 1, pictured ? 17 : 80), std::string(pictured ? 17 : 80, ' '));
        EXPECT_EQ(colours(s, row, 1, pictured ? 17 : 80), std::string(pictured ? 17 : 80, 'g'));
        if (pictured) {
            EXPECT_EQ(chars(s, row, 65, 80), std::string(16, ' '));
            EXPECT_EQ(colours(s, row, 65, 80), std::string(16, 'g'));
        }
    }
    EXPECT_EQ(s.cursor_column, 27);
    EXPECT_EQ(s.cursor_row, 8);
    EXPECT_EQ(s.cursor_shape, vpc::CursorShape::underline);
    // Adds what the screen alone does not show: the active window and the attribute the next
    // character would get.
    expect_cursor(run, {N, 1, 1});
}

// One row per behaviour of the keys; the script ends with F10, and the form is looked
// at after it returned: F10 itself changes nothing.
TEST(Form, KeysEditAndMoveAsTheFormDefines) {
    const std::string blank = "wwwwwwwwwww";
    struct Case {
        const char* name;
        std::string keys;
        // A name missing here means the field must still be blank, so a key that writes into the
        // wrong field fails the case too.
        std::map<std::string, std::string> fields;  // the fields not left blank, e.g. N1 for z^0
        // One letter per field from top to bottom: r is highlighted, n was entered and left, w was
        // never entered. "nrwwwwwwwww" thus means row 1 was left and the cursor is in row 2.
        std::string numerator, denominator;         // each field's colour, rows 1 to 11
        Place cursor;
        // The total over the whole script, not just for the last key: "123456789.<Left><Left>."
        // beeps once for the point placed in column 10 and once for the refused one.
        int beeps;
    };
    // Two behaviours explain many of these numbers. In column 10 a digit is written but the cursor
    // stays and the form beeps, so twelve digits beep three times and the last one remains.
    // Backspace puts underscores in the cell under the cursor and the one to its left, then moves
    // there: after "12" the cursor is in column 3, one Backspace gives "1__", the next "___" in
    // column 1, and a third only beeps.
    const Case cases[] = {
        {"digits 1 2 3", "123", {{"N1", "123"}}, "rwwwwwwwwww", blank, {N, 1, 4}, 0},
        {"a digit at column 10 goes in place, with a beep",
         "1234567890",
         {{"N1", "1234567890"}},
         "rwwwwwwwwww",
         blank,
         {N, 1, 10},
         1},
        {"every further digit replaces the tenth cell again",
         "123456789012",
         {{"N1", "1234567892"}},
         "rwwwwwwwwww",
         blank,
         {N, 1, 10},
         3},
        {"a point at column 10 goes in place, with a beep",
         "123456789.",
         {{"N1", "123456789."}},
         "rwwwwwwwwww",
         blank,
         {N, 1, 10},
         1},
        {"a second point is refused", "1.5.", {{"N1", "1.5"}}, "rwwwwwwwwww", blank, {N, 1, 4}, 1},
        {"a second point is refused on the first",
         "1.5<Left><Left>.",
         {{"N1", "1.5"}},
         "rwwwwwwwwww",
         blank,
         {N, 1, 2},
         1},
        {"a second point is refused left of the first",
         "<Right><Right><Right>.<Left><Left><Left>.",
         {{"N1", "   ."}},
         "rwwwwwwwwww",
         blank,
         {N, 1, 2},
         1},
        {"a point in the tenth cell refuses another",
         "123456789.<Left><Left>.",
         {{"N1", "123456789."}},
         "rwwwwwwwwww",
         blank,
         {N, 1, 8},
         2},
        {"a point is taken again once the old one is typed over",
         "1.5<Left><Left>7.",
         {{"N1", "17."}},
         "rwwwwwwwwww",
         blank,
         {N, 1, 4},
         0},
        {"a sign at column 1 replaces the first cell",
         "5<Left>-",
         {{"N1", "-"}},
         "rwwwwwwwwww",
         blank,
         {N, 1, 2},
         0},
        {"plus at column 1", "+3", {{"N1", "+3"}}, "rwwwwwwwwww", blank, {N, 1, 3}, 0},
        {"signs beyond column 1 beep", "1+-", {{"N1", "1"}}, "rwwwwwwwwww", blank, {N, 1, 2}, 2},
        {"typing over replaces, nothing shifts",
         "123<Left><Left><Left>9",
         {{"N1", "923"}},
         "rwwwwwwwwww",
         blank,
         {N, 1, 2},
         0},
        {"Backspace at column 1 beeps", "<Backspace>", {}, "rwwwwwwwwww", blank, {N, 1, 1}, 1},
        {"Backspace on the second of three digits",
         "123<Left><Left><Backspace>",
         {{"N1", "__3"}},
         "rwwwwwwwwww",
         blank,
         {N, 1, 1},
         0},
        {"Backspace at column 10",
         "1234567890<Backspace>",
         {{"N1", "12345678__"}},
         "rwwwwwwwwww",
         blank,
         {N, 1, 9},
         1},
        {"Backspace back to column 1, then a beep",
         "12<Backspace><Backspace><Backspace>",
         {{"N1", "___"}},
         "rwwwwwwwwww",
         blank,
         {N, 1, 1},
         1},
        {"Left at column 1 beeps", "<Left>", {}, "rwwwwwwwwww", blank, {N, 1, 1}, 1},
        {"Right at column 10 beeps",
         "<Right><Right><Right><Right><Right><Right><Right><Right><Right><Right>",
         {},
         "rwwwwwwwwww",
         blank,
         {N, 1, 10},
         1},
        {"Right moves without writing",
         "<Right><Right>1",
         {{"N1", "  1"}},
         "rwwwwwwwwww",
         blank,
         {N, 1, 4},
         0},
        {"Down goes to column 1 of the next row",
         "12<Down>",
         {{"N1", "12"}},
         "nrwwwwwwwww",
         blank,
         {N, 2, 1},
         0},
        {"Enter is Down", "12<Enter>", {{"N1", "12"}}, "nrwwwwwwwww", blank, {N, 2, 1}, 0},
        {"Up from row 1 wraps to row 11", "<Up>", {}, "nwwwwwwwwwr", blank, {N, 11, 1}, 0},
        {"Down from row 11 wraps to row 1", "<Up><Down>", {}, "rwwwwwwwwwn", blank, {N, 1, 1}, 0},
        {"Enter from row 11 wraps to row 1", "<Up><Enter>", {}, "rwwwwwwwwwn", blank, {N, 1, 1}, 0},
        {"Up from row 2", "<Down>4<Up>", {{"N2", "4"}}, "rnwwwwwwwww", blank, {N, 1, 1}, 0},
        {"F10 returns with the field still highlighted",
         "12<Down>3",
         {{"N1", "12"}, {"N2", "3"}},
         "nrwwwwwwwww",
         blank,
         {N, 2, 2},
         0},
        {"Tab goes to row 1 of the denominator",
         "<Down><Down>5<Tab>",
         {{"N3", "5"}},
         "nnnwwwwwwww",
         "rwwwwwwwwww",
         {D, 1, 1},
         0},
        {"Tab from the denominator goes to row 1 of the numerator",
         "<Tab><Down>7<Tab>",
         {{"D2", "7"}},
         "rwwwwwwwwww",
         "nnwwwwwwwww",
         {N, 1, 1},
         0},
        {"typing in the denominator",
         "<Tab>-1.25",
         {{"D1", "-1.25"}},
         "nwwwwwwwwww",
         "rwwwwwwwwww",
         {D, 1, 6},
         0},
        {"column 10 of a denominator field",
         "<Tab>1234567890",
         {{"D1", "1234567890"}},
         "nwwwwwwwwww",
         "rwwwwwwwwww",
         {D, 1, 10},
         1},
        {"Up wraps in the denominator", "<Tab><Up>", {}, "nwwwwwwwwww", "nwwwwwwwwwr", {D, 11, 1}, 0},
        {"Enter on the last denominator row wraps",
         "<Tab><Up>9<Enter>",
         {{"D11", "9"}},
         "nwwwwwwwwww",
         "rwwwwwwwwwn",
         {D, 1, 1},
         0},
        {"an unassigned key goes to column 1 of the same field",
         "123<Delete>",
         {{"N1", "123"}},
         "rwwwwwwwwww",
         blank,
         {N, 1, 1},
         1},
        {"the point check looks at this field only",
         "1.<Down>.5",
         {{"N1", "1."}, {"N2", ".5"}},
         "nrwwwwwwwww",
         blank,
         {N, 2, 3},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh machine, so neither text nor colours carry over from the case
        // before.
        const FormRun run = run_form(keys(c.keys));
        ASSERT_TRUE(run.returned);
        for (const Side side : {N, D})
            for (int row = 1; row <= 11; ++row) {
                // Builds the table's key, such as "N1" or "D11", from the side's letter and the
                // row number.
                const std::string name = std::string(1, static_cast<char>(side)) + std::to_string(row);
                const auto typed = c.fields.find(name);
                std::string expected = typed == c.fields.end() ? "" : typed->second;
                // field() always returns ten cells, so the short text from the table is padded: "
                // 1" becomes two spaces, the 1 and seven more spaces.
                expected.resize(10, ' ');
                EXPECT_EQ(field(run.end, side, row), expected) << "field " << name;
            }
        EXPECT_EQ(column_colours(run.end, N), c.numerator);
        EXPECT_EQ(column_colours(run.end, D), c.denominator);
        // Converts the place to screen coordinates: {N, 2, 3} is column 27 + 3 - 1 = 29 in row 7 +
        // 2 = 9.
        expect_cursor(run, c.cursor);
        EXPECT_EQ(run.beeps, c.beeps);
        expect_only_fields_changed(run.start, run.end);
    }
}

// An extended key without a meaning is not simply ignored: it beeps and sends the cursor back to
// column 1 of the same field, leaving text and colours alone.
TEST(Form, EveryOtherExtendedKeyBeepsAndGoesToColumn1) {
    // Scan codes left out because the form acts on them. The list must follow the form: one that
    // ended it early or moved the cursor would break the expectations below.
    const int handled[] = {59, 63, 68, 72, 75, 77, 80};
    // The counter is an int because a uint8_t could never exceed 255 and the loop would not end.
    for (int scan = 0; scan <= 255; ++scan) {
        if (std::find(std::begin(handled), std::end(handled), scan) != std::end(handled)) continue;
        SCOPED_TRACE("scan code " + std::to_string(scan));
        // Row 2 and column 4 as the starting place make the jump visible: the cursor has to travel
        // back, yet must not return to row 1. None of these keys beeps, so the single beep belongs
        // to the key under test.
        std::vector<Key> script = keys("<Down>12<Right>");
        script.push_back(extended(static_cast<std::uint8_t>(scan)));
        const FormRun run = run_form(script);
        ASSERT_TRUE(run.returned);
        EXPECT_EQ(field(run.end, N, 2), "12        ");
        EXPECT_EQ(column_colours(run.end, N), "nrwwwwwwwww");
        expect_cursor(run, {N, 2, 1});
        EXPECT_EQ(run.beeps, 1);
    }
}

// Unlike an unassigned extended key, an unassigned character leaves the cursor where it is: after
// "12" it stays in column 3.
TEST(Form, EveryOtherPlainKeyBeepsAndChangesNothing) {
    // Backspace, Tab and Enter, then the characters a coefficient can be typed with.
    const std::string handled = "\b\t\r+-.0123456789";
    // Code 0 is left out because console input uses a zero byte to announce an extended key, so it
    // is no character of its own.
    for (int code = 1; code <= 255; ++code) {
        if (handled.find(static_cast<char>(code)) != std::string::npos) continue;
        SCOPED_TRACE("character code " + std::to_string(code));
        std::vector<Key> script = keys("12");
        script.push_back(Key{static_cast<std::uint8_t>(code)});
        const FormRun run = run_form(script);
        ASSERT_TRUE(run.returned);
        EXPECT_EQ(field(run.end, N, 1), "12        ");
        EXPECT_EQ(column_colours(run.end, N), "rwwwwwwwwww");
        expect_cursor(run, {N, 1, 3});
        EXPECT_EQ(run.beeps, 1);
    }
}

// Runs the form until F5; tells on stderr whether the screen was right when the front end
// was told to leave.
[[noreturn]] void run_to_f5(const char* notation) {
    // run_form does not fit here: it would add an F10 and inspect the form after its return, and
    // F5 never comes back.
    TestFrontend frontend;
    vpc::Machine machine{frontend, vpc::Settings{}};
    vpc::MachineScope scope{machine};
    frontend.key_batches = keys(notation);
    frontend.key_batches.push_back(F5);
    // The check has to run in this callback, while the machine still exists; after it there is no
    // return to the test in which the screen could be read.
    frontend.on_leave = [&](int) {
        const vpc::TextScreen& s = machine.console().screen();
        bool blank = true;
        // A single cell with another character or attribute clears the flag for good.
        for (const vpc::Cell& cell : s.cells) blank = blank && cell == vpc::Cell{' ', 0x0F};
        const text_info state = console_state();
        const bool full =
            state.winleft == 1 && state.wintop == 1 && state.winright == 80 && state.winbottom == 25;
        // The message appears only if every condition holds. Otherwise the child says nothing, and
        // the missing text fails the test even when the exit code is 0.
        if (blank && full && s.cursor_column == 1 && s.cursor_row == 1)
            std::fputs("blank white-on-black screen, cursor at the top left\n", stderr);
    };
    textmode(3);
    coeff_box();
    // Reached only if coeff_box returns despite F5. Exit code 1 then fails the test, and leaving
    // through exit keeps the noreturn promise, since returning from such a function is undefined.
    std::fputs("coeff_box returned\n", stderr);
    std::exit(1);
}

// F5 ends the process, so it runs in a child; the child checks the screen.
TEST(FormDeathTest, F5LeavesABlankWhiteOnBlackScreenAndExitsWith0) {
    // F5 as the very first key, then from a denominator field after typing, when window and
    // highlight are elsewhere, and last after the help was opened and closed.
    const char* scripts[] = {"", "12<Tab><Down>3.5", "<F1><Esc><Up>"};
    for (const char* notation : scripts) {
        SCOPED_TRACE(notation);
        // Both conditions must hold: the child exits with 0 and its stderr contains the message.
        EXPECT_EXIT(run_to_f5(notation), ::testing::ExitedWithCode(0),
                    "blank white-on-black screen, cursor at the top left");
    }
}

}  // namespace
}  // namespace textui_test
