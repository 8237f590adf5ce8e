/*
 * Checks the exact bytes a CellWriter returns for lists of changed cells. Hand-made terminal
 * strings describe what the terminal can do, and each update depends on the pen and cursor that
 * the writer's earlier calls left behind, so the order of calls is part of what is tested. The
 * main test runs a table of cases, each with a new writer: an earlier update sets the state, and
 * the next one's bytes are compared. Two further tests follow one writer through erase_all,
 * normal, forget and line, the calls that reset or discard that state.
 */
#include "frontends/terminal/cell_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace frontends::terminal {
namespace {

// xterm-256color's strings, as its terminfo entry has them.
TerminalStrings xterm_256() {
    TerminalStrings s;
    // The %i makes both parameters one-based, and the row comes first: column 26, row 7 becomes
    // "\x1b[8;27H" in the cases below.
    s.cup = "\x1b[%i%p1%d;%p2%dH";
    s.cub1 = "\b";
    s.cub = "\x1b[%p1%dD";
    s.cuf = "\x1b[%p1%dC";
    s.cuu = "\x1b[%p1%dA";
    s.cud = "\x1b[%p1%dB";
    s.sgr0 = "\x1b(B\x1b[m";
    // Three forms by colour number: below 8 it is 3N, below 16 it is 9 and N-8, otherwise 38;5;N.
    // So 7 gives 37, 12 gives 94, and the 248 used here gives 38;5;248.
    s.setaf = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
    s.setab = "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
    s.bold = "\x1b[1m";
    s.blink = "\x1b[5m";
    s.rev = "\x1b[7m";
    s.ech = "\x1b[%p1%dX";
    s.el = "\x1b[K";
    s.clear = "\x1b[H\x1b[2J";
    // With bce, erased cells take the pen's background, which is what lets a coloured blank tail
    // go out as ech; the no_bce case below has to write its blanks.
    s.bce = true;
    s.am = true;
    s.xenl = true;
    return s;
}

// The same with rep, as xterm-256color's entry has it too.
TerminalStrings xterm_256_rep() {
    TerminalStrings s = xterm_256();
    // The character itself is sent first, so the count after it is one less than the run: eight
    // blanks become a blank and "\x1b[7b".
    s.rep = "%p1%c\x1b[%p2%{1}%-%db";
    return s;
}

// This pair and form's are each other's swap, which the reverse video cases rely on.
const CellColours field{19, 248};  // blue on light grey, the current field
const CellColours form{248, 19};   // light grey on blue
const CellColours blinking{248, 19, false, true};

// Gives one change per character, the column rising by one each time and the row staying put;
// nothing wraps at a right edge. The cast suits ASCII text, where one char is one character.
std::vector<CellChange> cells(int column, int row, const std::string& text, const CellColours& colours) {
    std::vector<CellChange> out;
    for (const char c : text) out.push_back({column++, row, static_cast<char32_t>(c), colours});
    return out;
}

std::vector<CellChange> operator+(std::vector<CellChange> a, const std::vector<CellChange>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each case: what the terminal was last sent (to know its pen and cursor), then what
// changes and where the cursor goes, and the bytes that must result.
TEST(CellWriter, ChangedCellsInTheFewestBytes) {
    struct Case {
        const char* name;
        TerminalStrings strings;
        std::vector<CellChange> before;
        std::vector<CellChange> changes;
        int cursor_column;
        int cursor_row;
        std::string bytes;
    };
    // Each variant differs from xterm_256() in a single capability, so a difference in the
    // expected bytes comes from that capability alone.
    TerminalStrings no_bce = xterm_256();
    no_bce.bce = false;
    TerminalStrings no_xenl = xterm_256();
    no_xenl.xenl = false;
    TerminalStrings other_reverse = xterm_256();
    // This string also resets the pen (the 0 before the 7), so the case that uses it expects the
    // two colours spelled out instead of "\x1b[27m".
    other_reverse.rev = "\x1b[0;7m";
    // The move between fields, traced: the earlier x leaves the cursor at column 27 in field's
    // colours. A backspace reaches column 26, "\x1b[7m" swaps to form's colours and ten blanks are
    // written there. Then comes the absolute move to row 8, "\x1b[27m" swaps back and "\x1b[10X"
    // erases ten cells, which leaves the cursor at column 26, where it must end.
    const Case cases[] = {
        {"colours of an unknown pen: one reset, both colours in one sequence",
         xterm_256(),
         {},
         cells(26, 7, "ab", form),
         28,
         7,
         "\x1b[8;27H\x1b(B\x1b[0;38;5;248;48;5;19mab"},
        {"a digit in the field it stands in: the character alone", xterm_256(), cells(26, 7, "x", field),
         cells(27, 7, "1", field), 28, 7, "1"},
        {"colours change, no attribute goes: no reset", xterm_256(), cells(26, 7, "x", field),
         cells(27, 7, "y", CellColours{250, 17}), 28, 7, "\x1b[38;5;250;48;5;17my"},
        {"the two colours swap: reverse video", xterm_256(), cells(26, 7, "x", field),
         cells(27, 7, "y", form), 28, 7, "\x1b[7my"},
        {"and back: SGR 27, no reset", xterm_256(), cells(26, 7, "x", field) + cells(27, 7, "y", form),
         cells(28, 7, "z", field), 29, 7, "\x1b[27mz"},
        {"a terminal whose reverse video is not SGR 7: the colours themselves", other_reverse,
         cells(26, 7, "x", field) + cells(27, 7, "y", form), cells(28, 7, "z", field), 29, 7,
         "\x1b[38;5;19;48;5;248mz"},
        {"only the background changes", xterm_256(), cells(26, 7, "x", CellColours{248, 248}),
         cells(27, 7, "y", form), 28, 7, "\x1b[48;5;19my"},
        {"blink goes: reset and colours in one sequence", xterm_256(), cells(26, 7, "x", blinking),
         cells(27, 7, "y", form), 28, 7, "\x1b(B\x1b[0;38;5;248;48;5;19my"},
        {"a blank tail is erased, the cursor stays at its start", xterm_256(), cells(26, 7, "x", field),
         cells(27, 7, "1         ", field), 28, 7, "1\x1b[9X"},
        {"without background colour erase, blanks are written", no_bce, cells(26, 7, "x", field),
         cells(27, 7, "1    ", field), 28, 7, "1    \x1b[4D"},
        {"the run where the cursor ends goes last: a move between fields", xterm_256(),
         cells(26, 7, "x", field), cells(26, 7, "          ", form) + cells(26, 8, "          ", field), 26,
         8, "\b\x1b[7m          \x1b[9;27H\x1b[27m\x1b[10X"},
        {"erasing shows no reverse video: the pen erases in the colours themselves", xterm_256(),
         cells(26, 7, "x", field) + cells(27, 7, "y", form), cells(28, 7, "z         ", field), 29, 7,
         "\x1b[27mz\x1b[9X"},
        {"back one column: a backspace", xterm_256(), cells(26, 7, "ab", field), {}, 27, 7, "\b"},
        {"far away: the absolute move", xterm_256(), cells(26, 7, "a", field), {}, 3, 20, "\x1b[21;4H"},
        // Five of them written are as short as rep's five bytes.
        {"a run of one ASCII character in one colour: rep, where it is shorter",
         xterm_256_rep(),
         {},
         cells(0, 3, "a        b     c", field),
         16,
         3,
         "\x1b[4;1H\x1b(B\x1b[0;38;5;19;48;5;248ma \x1b[7bb     c"},
        {"the bottom right cell is left alone where writing it would scroll",
         no_xenl,
         {},
         cells(78, 24, "ab", field),
         0,
         0,
         "\x1b[25;79H\x1b(B\x1b[0;38;5;19;48;5;248ma\x1b[1;1H"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new writer knows neither pen nor cursor, so the cases with nothing before them start
        // with an absolute move and a reset.
        CellWriter writer(c.strings);
        // The returned bytes are dropped; the call is made for the state it leaves. The cursor
        // ends just right of the last cell, so an x at column 26 leaves it at 27 and a change
        // there needs no move.
        if (!c.before.empty()) writer.update(c.before, c.before.back().column + 1, c.before.back().row);
        EXPECT_EQ(writer.update(c.changes, c.cursor_column, c.cursor_row), c.bytes);
    }
}

// tmux under a terminal type that claims erasing in colour leaves cells never written
// since a clear in its own colours: those are written.
TEST(CellWriter, AClearedScreenIsWrittenNotErased) {
    CellWriter writer(xterm_256());
    const std::string cleared = writer.erase_all();
    EXPECT_EQ(cleared, "\x1b(B\x1b[m\x1b[H\x1b[2J");
    // No move and no reset come first: erase_all has left the cursor at the top left and the pen
    // normal. The three blanks are written although bce is set, then the cursor steps back from
    // column 4 to 1.
    EXPECT_EQ(writer.update(cells(0, 0, "a   ", field), 1, 0), "\x1b[38;5;19;48;5;248ma   \x1b[3D");
    // Eleven bytes: four to swap the colours, three blanks, four to step back.
    EXPECT_EQ(writer.update(cells(1, 0, "   ", form), 1, 0), "\x1b[7m   \x1b[3D");
}

// Other writers (images, ncurses) leave the terminal's pen and cursor unknown, and the
// terminal's own colours are what they expect to find.
TEST(CellWriter, AfterOthersWroteNothingIsAssumed) {
    CellWriter writer(xterm_256());
    writer.update(cells(0, 0, "a", field), 1, 0);
    EXPECT_EQ(writer.normal(), "\x1b(B\x1b[m");
    // The pen is already normal after the first call, so there is nothing to send.
    EXPECT_EQ(writer.normal(), "");
    writer.update(cells(1, 0, "b", field), 2, 0);
    writer.forget();
    // Without forget() the cursor would already be known to stand at column 2 in the right
    // colours, and "c" alone would do.
    EXPECT_EQ(writer.update(cells(2, 0, "c", field), 3, 0), "\x1b[1;3H\x1b(B\x1b[0;38;5;19;48;5;248mc");
    // The row is zero-based, so 25 is addressed as 26. After the text the rest of the row is
    // erased, and the cursor returns to where the last update left it, column 3 of row 0.
    EXPECT_EQ(writer.line(25, "note"), "\x1b[26;1H\x1b(B\x1b[mnote\x1b[K\x1b[1;4H");
}

}  // namespace
}  // namespace frontends::terminal
