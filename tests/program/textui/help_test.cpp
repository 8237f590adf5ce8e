/*
 * Runs the whole entry form on key scripts that open the help with F1, and looks at the screen
 * from inside the run. run_form calls the watch before each wait with the index of the key batch
 * about to be delivered, so a test picks its moment by number: the wait F1 answers, the wait of
 * the help itself, or the first wait after it. Snapshots taken at the first of these are compared
 * with the screen and console state at the last. Expectations inside a watch run only if that wait
 * is reached, so each test also sets a flag there and checks it after the run.
 */
#include "program/textui/help.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form_fixture.h"
#include "platform/console.h"
#include "text_art.h"

namespace textui_test {
namespace {

constexpr Side N = Side::numerator;
constexpr Side D = Side::denominator;

// The overlay, columns 5 to 77, rows 4 to 20, as it stands while help waits for its key.
// 'c' is white on cyan (texts and blanks alike), 'b' black on cyan, 'k' the shadow, and
// the two corners the shadow leaves out still show the form's grey background.
const std::vector<std::string> help_glyphs = {
    "╔═════════════════════════════════════════════════════════════════════╗  ",
    "║                             HELP SCREEN                             ║  ",
    "║                                                                     ║  ",
    "║ Input the coefficients to the appropriate powers of z               ║  ",
    "║ The following keys can be used to enter the coefficients            ║  ",
    "║                                                                     ║  ",
    "║         0 - 9  Enters numeric values in the field                   ║  ",
    "║         + - .  Enters the sign or decimal point of the value        ║  ",
    "║    ARROW KEYS  Moves the cursor in the corresponding direction      ║  ",
    "║       TAB KEY  Moves cursor from numerator to denominator           ║  ",
    "║     ENTER KEY  Moves cursor to the begining of the next field       ║  ",
    "║    DELETE KEY  Deletes the entry at the current cursor position     ║  ",
    "║     BACKSPACE  Moves cursor one position left and deletes entry     ║  ",
    "║                                                                     ║  ",
    "║                      Press any KEY to continue                      ║  ",
    "╚═════════════════════════════════════════════════════════════════════╝  ",
    "                                                                         ",
};
// Runs cell for cell with help_glyphs: 73 letters a row, 17 rows. Blanks inside a text take the
// text's colour. In the key list the key names stay 'c' and the descriptions turn 'b' at index 17,
// which is screen column 5 + 17 = 22.
const std::vector<std::string> help_colours = {
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccgg",
    "ccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccckk",
    "ccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccckk",
    "ccbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbcccccccccccccccckk",
    "ccbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbccccccccccccckk",
    "ccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccckk",
    "cccccccccccccccccbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbcccccccccccccccccccckk",
    "cccccccccccccccccbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbccccccccckk",
    "cccccccccccccccccbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbccccccckk",
    "cccccccccccccccccbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbcccccccccccckk",
    "cccccccccccccccccbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbcccccccckk",
    "cccccccccccccccccbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbcccccckk",
    "cccccccccccccccccbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbcccccckk",
    "ccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccckk",
    "ccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccckk",
    "ccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccckk",
    "ggkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
};

// Cells outside the rectangle help saves are never touched.
void expect_same_outside_help(const vpc::TextScreen& before, const vpc::TextScreen& now) {
    int changed = 0;
    for (int row = 1; row <= vpc::text_rows; ++row)
        for (int column = 1; column <= vpc::text_columns; ++column) {
            // The same rectangle as the pictures: 77 - 5 + 1 = 73 columns and 20 - 4 + 1 = 17
            // rows, shadow included.
            const bool covered = column >= 5 && column <= 77 && row >= 4 && row <= 20;
            // The order of the tests matters: ++changed is reached only for a cell that differs,
            // and it goes on counting after the fifth, so the output stays short while the total
            // below is complete.
            if (!covered && !(before.at(column, row) == now.at(column, row)) && ++changed <= 5)
                ADD_FAILURE() << "cell (" << column << ", " << row << ") outside the help box changed";
        }
    EXPECT_EQ(changed, 0);
}

TEST(Help, ShowsTheKeysInACyanBoxWithTheCursorHidden) {
    // Without this flag a run that never got to the help's wait would pass with nothing compared.
    bool seen = false;
    const FormRun run = run_form(keys("<F1><Enter>"), [&](std::size_t next, const vpc::TextScreen& s) {
        // Wait 0 is the form's, answered by F1; wait 1 is the help's, answered by Enter; wait 2
        // takes the F10 that run_form appends.
        if (next != 1) return;
        seen = true;
        expect_picture(s, 5, 4, help_glyphs, help_colours);
        EXPECT_EQ(s.cursor_shape, vpc::CursorShape::hidden);
        // The window is the inside of the frame: the box covers columns 5 to 75 and rows 4 to 19,
        // so one cell less on each side gives 6 to 74 and 5 to 18.
        const text_info state = console_state();
        EXPECT_EQ(state.winleft, 6);
        EXPECT_EQ(state.wintop, 5);
        EXPECT_EQ(state.winright, 74);
        EXPECT_EQ(state.winbottom, 18);
    });
    ASSERT_TRUE(run.returned);
    EXPECT_TRUE(seen);
    expect_same_outside_help(run.start, run.end);
}

// Whatever key closes the help only closes it: afterwards the screen, the console state
// and the cursor are as at F1, and the next digit lands where it would have.
TEST(Help, AnyKeyClosesItAndTheFormGoesOnAsBefore) {
    // Many of these mean something to the form, so a closer that leaked through would show: "5"
    // would be typed into the field, an arrow would move the cursor, and F10 would end the form
    // before the last check is reached.
    const char* closers[] = {"<Up>", "<Down>", "<Left>",      "<Right>", "<Enter>", "<F10>",
                             "<F1>", "<Tab>",  "<Backspace>", "<Esc>",   "a",       "5",
                             ".",    "-",      "<Delete>",    "<F5>"};
    // Fields in all three colours beneath the box and its shadow; the cursor inside a
    // field of the denominator, whose window is then in force.
    const std::string before = "12<Down>3<Tab><Down>4.<Left>";
    for (const char* closer : closers) {
        SCOPED_TRACE(closer);
        std::vector<Key> script = keys(before);
        // The size before the push is the index of F1. The nine keys of the prelude have indices 0
        // to 8, so F1 is 9, the closer 10 and the "7" 11.
        const std::size_t at_f1 = script.size();
        script.push_back(F1);
        for (const Key& key : keys(closer)) script.push_back(key);
        // The index of the "7", hence the first wait that belongs to the form again.
        const std::size_t after = script.size();
        script.push_back(plain('7'));

        vpc::TextScreen at_call;
        text_info state_at_call{};
        bool checked = false;
        const FormRun run = run_form(script, [&](std::size_t next, const vpc::TextScreen& s) {
            // Copies are taken here, before F1 is delivered, because the screen passed in is the
            // live one and the help is about to draw over it.
            if (next == at_f1) {
                at_call = s;
                state_at_call = console_state();
            }
            if (next == at_f1 + 1) expect_picture(s, 5, 4, help_glyphs, help_colours);
            if (next != after) return;
            checked = true;
            // Covers every cell, so the fields beneath the box and the shadow must come back with
            // both their characters and their colours.
            EXPECT_TRUE(s.cells == at_call.cells) << "the screen is not as it was at F1";
            EXPECT_EQ(s.cursor_column, at_call.cursor_column);
            EXPECT_EQ(s.cursor_row, at_call.cursor_row);
            // The help hides the cursor, so its shape has to be put back as well as its position.
            EXPECT_EQ(s.cursor_shape, vpc::CursorShape::underline);
            expect_same_state(console_state(), state_at_call);
        });
        ASSERT_TRUE(run.returned);
        EXPECT_TRUE(checked);
        // The prelude leaves "4." with the cursor moved back onto the point in column 2; the "7"
        // replaces the point and moves the cursor to column 3.
        EXPECT_EQ(field(run.end, D, 2), "47        ");
        // Fields the cursor has been in and left are 'n', the current one is 'r', and those not
        // yet visited are 'w'. Row 1 of the denominator is 'n' although nothing was typed there,
        // since Tab passed through it.
        EXPECT_EQ(column_colours(run.end, N), "nnwwwwwwwww");
        EXPECT_EQ(column_colours(run.end, D), "nrwwwwwwwww");
        expect_cursor(run, {D, 2, 3});
        EXPECT_EQ(run.beeps, 0);
    }
}

TEST(Help, AKeyAlreadyWaitingClosesItAtOnce) {
    vpc::TextScreen at_call;
    bool checked = false;
    // F1 and "5" arrive in the same wait; the next wait is the form's again.
    const FormRun run = run_form({plain('1'), together(F1, plain('5')), plain('2')},
                                 [&](std::size_t next, const vpc::TextScreen& s) {
                                     // Batch 0 typed the "1"; this is the form just before F1 and
                                     // "5" arrive together.
                                     if (next == 1) at_call = s;
                                     if (next != 2) return;
                                     checked = true;
                                     // If the help had ignored the waiting "5" and asked for
                                     // another key, this wait would be its own and the box would
                                     // still be on the screen.
                                     EXPECT_TRUE(s.cells == at_call.cells) << "the help is still shown";
                                 });
    ASSERT_TRUE(run.returned);
    EXPECT_TRUE(checked);
    // A "5" passed on to the form would have made this "152".
    EXPECT_EQ(field(run.end, N, 1), "12        ") << "the waiting key only closed the help";
    expect_cursor(run, {N, 1, 3});
}

}  // namespace
}  // namespace textui_test
