#pragma once
// The terminal's cells: the 80x25 text screen in the top-left corner, cut to a smaller
// terminal where only blank rows and columns are lost, the message when more would be,
// symbol art. Each sends only the cells that changed. CellWriter writes them where the
// terminal type has what it needs, ncursesw otherwise; ncursesw always writes the
// message, and keeps the terminal's modes, the cursor's visibility and the bell.
#include <array>
#include <cstdio>
#include <optional>
#include <string>

#include "frontends/terminal/cell_writer.h"
#include "frontends/terminal/colours.h"
#include "frontends/tty/terminfo_keys.h"
#include "pictures/images.h"
#include "platform/display.h"

struct screen;

namespace frontends::terminal {

class CursesScreen {
public:
    // Throws std::runtime_error when ncurses cannot start on the terminal.
    CursesScreen(int input_fd, int output_fd, const std::string& terminal_type);
    ~CursesScreen();
    CursesScreen(const CursesScreen&) = delete;
    CursesScreen& operator=(const CursesScreen&) = delete;

    void release() noexcept;  // gives the terminal back; later calls do nothing

    void set_size(int columns, int rows);  // what the terminal now has; redraws later
    int columns() const noexcept { return columns_; }
    int rows() const noexcept { return rows_; }
    ColourDepth depth() const noexcept { return depth_; }
    // What the terminal type's keys send, as its terminfo entry says: every key of
    // key_capabilities() the entry has.
    const frontends::tty::EntryStrings& key_strings() const noexcept { return key_strings_; }
    bool fits_text() const noexcept {
        return columns_ >= vpc::text_columns && rows_ >= vpc::text_rows;
    }  // all 80 x 25
    // False while the message stands in for the text screen: keys typed then were
    // typed at a screen nobody could see.
    bool text_visible() const noexcept { return shown_ != Shown::message; }

    // The text screen, or the message asking for a larger terminal while the terminal
    // would cut off a cell that shows something or the visible cursor.
    void show_text(const vpc::TextScreen& text);
    void show_symbols(const pictures::SymbolPicture& art);
    // An empty screen, cursor hidden, everything sent: an image is written next.
    void show_blank();
    // Something other than ncurses drew on the terminal: redraw every cell next time.
    void invalidate();
    void bell();
    // One line in the terminal's own colours on a row outside the PC's screen; the
    // cursor stays where it was.
    void show_note(int row, const std::string& text);

private:
    void draw_cell(int column, int row, char32_t ch, const CellColours& colours);
    void yield_to_ncurses();
    void show_too_small();
    void write_symbols(const pictures::SymbolPicture& art);
    void set_cursor(vpc::CursorShape shape);
    void send_cursor_style(int style);

    struct screen* screen_ = nullptr;
    FILE* output_ = nullptr;
    FILE* input_ = nullptr;
    bool ended_ = false;
    int columns_ = 0;
    int rows_ = 0;
    ColourDepth depth_ = ColourDepth::none;
    std::string cursor_style_;  // terminfo Ss, the cursor shape, when the terminal has it
    frontends::tty::EntryStrings key_strings_;

    enum class Shown { nothing, text, message, symbols, other };
    Shown shown_ = Shown::nothing;
    std::array<vpc::Cell, vpc::text_columns * vpc::text_rows> shown_cells_{};
    vpc::CursorShape cursor_ = vpc::CursorShape::block;
    bool cursor_known_ = false;

    pictures::SymbolPicture shown_symbols_;  // while shown_ is symbols

    bool own_cells_ = false;     // the cells go through writer_, not ncurses
    bool writer_wrote_ = false;  // writer_ wrote last: ncurses' picture is out of date
    std::optional<CellWriter> writer_;
};

}  // namespace frontends::terminal
