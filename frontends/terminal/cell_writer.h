#pragma once
// Changed cells of the text screen as the fewest bytes the terminal type allows: one
// SGR sequence for each change of colours (foreground and background together), or
// reverse video where the two swap, an attribute reset only when an attribute must go,
// a blank tail erased with ECH where the terminal erases in the current background
// colour and that is shorter than writing it, a run of one ASCII character in one colour
// as REP where that is shorter, the shortest cursor move.
// Decisions only: the terminal's strings arrive as arguments, the bytes are returned.
#include <optional>
#include <string>
#include <vector>

#include "frontends/terminal/colours.h"

namespace frontends::terminal {

// What the terminal type says (terminfo), strings empty where it has none.
struct TerminalStrings {
    std::string cup;                 // cursor to row, column (%p1 row, %p2 column, from 0)
    std::string cub1;                // one column left
    std::string cub, cuf, cuu, cud;  // n columns left, right, rows up, down
    std::string sgr0;                // every attribute off, default colours
    std::string setaf, setab;        // colour number as the foreground, the background
    std::string bold, blink, rev;
    std::string rep;    // the character %p1 written %p2 times
    std::string ech;    // erase n characters from the cursor, which stays
    std::string el;     // erase to the end of the line
    std::string clear;  // terminfo clear: the whole screen erased, cursor home
    bool bce = false;   // erasing uses the current background colour
    bool am = false;    // writing the last column wraps
    bool xenl = false;  // ... only when the next character comes
    int columns = 80;
    int rows = 25;
};

struct CellChange {
    int column = 0;  // from 0
    int row = 0;
    char32_t ch = U' ';
    CellColours colours;
};

class CellWriter {
public:
    explicit CellWriter(TerminalStrings strings);

    void set_size(int columns, int rows);
    // Someone else wrote to the terminal: where its cursor is and which colours are on
    // is not known any more.
    void forget();

    // The whole screen erased in the terminal's own colours, cursor home.
    std::string erase_all();
    // The changed cells (row after row, each row left to right), then the cursor to
    // (cursor_column, cursor_row).
    std::string update(const std::vector<CellChange>& changes, int cursor_column, int cursor_row);
    // Part of an update too large to gather at once (a screen of symbol art): these
    // changed cells, the cursor left where they end. An update, of no cells or the last
    // ones, ends it.
    std::string write(const std::vector<CellChange>& changes);
    // One line in the terminal's own colours from the start of a row, the rest of the
    // row erased, then the cursor back where update left it.
    std::string line(int row, const std::string& text);
    // The terminal's own colours and no attributes, as other writers expect to find it.
    std::string normal();

private:
    struct Pen {
        CellColours colours;
        bool plain = true;  // after sgr0: default colours, no attributes
        bool operator==(const Pen&) const = default;
    };
    void move_to(std::string& out, int column, int row);
    bool reverse_is_sgr_7() const noexcept;
    std::string pen_change(const Pen& wanted) const;
    void set_pen(std::string& out, const CellColours& colours, bool erasing = false);
    void write_run(std::string& out, const std::vector<CellChange>& changes, std::size_t first,
                   std::size_t end);
    void write_cells(std::string& out, const std::vector<CellChange>& changes, std::size_t first,
                     std::size_t end);

    TerminalStrings strings_;
    std::optional<Pen> pen_;  // unknown until set
    int cursor_column_ = -1;  // -1: unknown
    int cursor_row_ = -1;
    bool cleared_ = false;  // erase_all came last: every cell is as the clear left it
    int home_column_ = 0;   // where update put the cursor
    int home_row_ = 0;
};

}  // namespace frontends::terminal
