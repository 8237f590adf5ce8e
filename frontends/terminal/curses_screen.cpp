#define NCURSES_WIDECHAR 1
#include "frontends/terminal/curses_screen.h"

#include <curses.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "frontends/terminal/padding.h"
#include "frontends/tty/tty_io.h"
#include "platform/cp437.h"
#include "platform/fonts.h"

namespace frontends::terminal {

namespace {

// DECSCUSR shapes: the PC's cursor blinks.
constexpr int blinking_block = 1;
constexpr int blinking_underline = 3;

// Close-on-exec: a print command must not get the terminal.
FILE* open_copy(int fd, const char* mode) {
    const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return nullptr;
    FILE* file = fdopen(copy, mode);
    if (file == nullptr) close(copy);
    return file;
}

std::string terminfo_string(const char* name) {
    const char* text = tigetstr(const_cast<char*>(name));
    return text != nullptr && text != reinterpret_cast<char*>(-1) ? without_padding(text) : std::string();
}

TerminalStrings terminal_strings() {
    TerminalStrings s;
    s.cup = terminfo_string("cup");
    s.cub1 = terminfo_string("cub1");
    s.cub = terminfo_string("cub");
    s.cuf = terminfo_string("cuf");
    s.cuu = terminfo_string("cuu");
    s.cud = terminfo_string("cud");
    s.sgr0 = terminfo_string("sgr0");
    s.setaf = terminfo_string("setaf");
    s.setab = terminfo_string("setab");
    s.bold = terminfo_string("bold");
    s.blink = terminfo_string("blink");
    s.rev = terminfo_string("rev");
    s.rep = terminfo_string("rep");
    s.ech = terminfo_string("ech");
    s.el = terminfo_string("el");
    s.clear = terminfo_string("clear");
    s.bce = tigetflag(const_cast<char*>("bce")) > 0;
    s.am = tigetflag(const_cast<char*>("am")) > 0;
    s.xenl = tigetflag(const_cast<char*>("xenl")) > 0;
    return s;
}

// Words of a line that fit in width columns, line after line.
std::vector<std::string> wrapped(std::string_view text, int width) {
    std::vector<std::string> lines;
    std::string line;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        text = space == std::string_view::npos ? std::string_view{} : text.substr(space + 1);
        if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
            lines.push_back(line);
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// A character that leaves its cell the background colour: space, code 0, 255 and any
// other glyph without a lit pixel. The background alone is not worth the message:
// the form's margin is a blank light grey row, its box's shadow blank black cells.
bool blank(const vpc::Cell& cell) {
    const auto& glyph = vpc::font_8x16[cell.ch];
    return std::all_of(glyph.begin(), glyph.end(), [](std::uint8_t bits) { return bits == 0; });
}

struct Extent {
    int columns = 0;
    int rows = 0;
};

// The smallest top-left part of the screen that holds every cell showing something,
// and the cursor unless it is hidden. Most terminals open at 80 x 24, and the
// program's screens leave row 25 blank.
Extent used_extent(const vpc::TextScreen& text) {
    Extent extent;
    for (int row = 1; row <= vpc::text_rows; ++row)
        for (int column = vpc::text_columns; column > extent.columns; --column)
            if (!blank(text.at(column, row))) {
                extent.columns = column;
                extent.rows = row;
                break;
            }
    for (int row = extent.rows + 1; row <= vpc::text_rows; ++row)
        for (int column = 1; column <= vpc::text_columns; ++column)
            if (!blank(text.at(column, row))) {
                extent.rows = row;
                break;
            }
    if (text.cursor_shape != vpc::CursorShape::hidden) {
        extent.columns = std::max(extent.columns, text.cursor_column);
        extent.rows = std::max(extent.rows, text.cursor_row);
    }
    return extent;
}

}  // namespace

CursesScreen::CursesScreen(int input_fd, int output_fd, const std::string& terminal_type) {
    output_ = open_copy(output_fd, "w");
    input_ = open_copy(input_fd, "r");
    // ncurses keeps three copies of the screen at 28 bytes a cell, 4 MiB on a terminal of
    // 400 x 120, mostly never used (see set_size): it starts at the terminal type's size
    // and set_size gives it what it needs. Where the terminal does not say its size, or
    // the type has none, ncurses finds one as it does by default.
    const frontends::tty::WindowSize size = frontends::tty::window_size_of(output_fd);
    const bool size_known = size.columns > 0 && size.rows > 0;
    if (output_ != nullptr && input_ != nullptr) {
        if (size_known) use_env(FALSE);
        screen_ = newterm(terminal_type.c_str(), output_, input_);
        if (screen_ == nullptr && size_known) {
            use_env(TRUE);
            screen_ = newterm(terminal_type.c_str(), output_, input_);
        }
    }
    if (screen_ == nullptr) {
        if (output_ != nullptr) fclose(output_);
        if (input_ != nullptr) fclose(input_);
        throw std::runtime_error("cannot start the screen on terminal type '" + terminal_type + "'");
    }
    set_term(screen_);
    // Keys are read by the front end, never by ncurses: without this, ncurses would
    // hold back its output whenever a key is waiting.
    typeahead(-1);
    // newterm sets up its own idea of the modes, Ctrl-C as a signal included; the
    // session's raw mode is what the program runs in.
    raw();
    noecho();
    nonl();
    scrollok(stdscr, FALSE);
    leaveok(stdscr, FALSE);
    if (has_colors() && start_color() == OK) {
        // Cells outside the PC's screen, and the message, keep the terminal's own colours.
        use_default_colors();
        depth_ = depth_of(COLORS);
    }
    cursor_style_ = terminfo_string("Ss");
    for (const std::string_view name : frontends::tty::key_capabilities())
        if (std::string text = terminfo_string(std::string(name).c_str()); !text.empty())
            key_strings_.emplace(name, std::move(text));
    // The text screen is written by CellWriter where the terminal type has what it needs:
    // the cursor placed anywhere, the screen cleared, colours set the ANSI way (not the
    // older setf/setb numbering) where there are colours.
    TerminalStrings strings = terminal_strings();
    if (depth_ == ColourDepth::none) strings.setaf.clear(), strings.setab.clear();
    own_cells_ = !strings.cup.empty() && !strings.clear.empty() && !strings.sgr0.empty() &&
                 (depth_ == ColourDepth::none || (!strings.setaf.empty() && !strings.setab.empty()));
    const std::string scrolling_region = terminfo_string("csr");
    writer_.emplace(std::move(strings));
    const int start_rows = LINES;
    set_size(size.columns > 0 ? size.columns : COLS, size.rows > 0 ? size.rows : LINES);
    // ncurses holds its start-up strings (the scrolling region among them, which homes
    // the cursor) until its first output: they must go before anything CellWriter writes.
    wrefresh(stdscr);
    // The scrolling region ncurses set at the start is of the terminal type's rows; the
    // whole screen is the terminal's own, and a region left short of it would stay after
    // the program.
    if (start_rows != rows_ && !scrolling_region.empty())
        if (const char* region = tiparm(scrolling_region.c_str(), 0, rows_ - 1); region != nullptr)
            host::write_all(fileno(output_), region);
}

// ncurses draws next, and must not trust its picture of a screen CellWriter wrote: it
// redraws everything, from the terminal's own colours.
void CursesScreen::yield_to_ncurses() {
    if (!writer_wrote_) return;
    writer_wrote_ = false;
    host::write_all(fileno(output_), writer_->normal());
    clearok(curscr, TRUE);
}

CursesScreen::~CursesScreen() {
    release();
    delscreen(screen_);
    fclose(output_);
    fclose(input_);
}

void CursesScreen::release() noexcept {
    if (ended_) return;
    ended_ = true;
    if (writer_wrote_) host::write_all(fileno(output_), writer_->normal());
    endwin();
}

// Where CellWriter writes every cell, ncurses writes only the message, on a terminal
// smaller than the PC's screen: on any other it is given one column. Its rows stay the
// terminal's, for the scrolling region it sets and the last row it leaves the cursor on.
void CursesScreen::set_size(int columns, int rows) {
    columns_ = columns;
    rows_ = rows;
    const int curses_columns = own_cells_ && fits_text() ? 1 : columns;
    if (curses_columns != COLS || rows != LINES) resize_term(rows, curses_columns);
    writer_->set_size(columns_, rows_);
    invalidate();
}

void CursesScreen::invalidate() {
    clearok(curscr, TRUE);
    writer_->forget();
    shown_ = Shown::nothing;
    cursor_known_ = false;
}

void CursesScreen::draw_cell(int column, int row, char32_t ch, const CellColours& colours) {
    const wchar_t text[2] = {static_cast<wchar_t>(ch == 0 ? U' ' : ch), 0};
    attr_t attributes = A_NORMAL;
    if (colours.bold) attributes |= A_BOLD;
    if (colours.blink) attributes |= A_BLINK;
    if (colours.reverse) attributes |= A_REVERSE;
    int pair = 0;
    if (depth_ != ColourDepth::none) pair = std::max(alloc_pair(colours.foreground, colours.background), 0);
    cchar_t cell{};
    setcchar(&cell, text, attributes, 0, &pair);
    mvwadd_wch(stdscr, row, column, &cell);
}

void CursesScreen::set_cursor(vpc::CursorShape shape) {
    if (cursor_known_ && shape == cursor_) return;
    cursor_known_ = true;
    cursor_ = shape;
    switch (shape) {
        case vpc::CursorShape::hidden: curs_set(0); return;
        case vpc::CursorShape::underline:
            curs_set(1);
            send_cursor_style(blinking_underline);
            return;
        case vpc::CursorShape::block:
            if (cursor_style_.empty()) {
                curs_set(2);
            } else {
                curs_set(1);
                send_cursor_style(blinking_block);
            }
            return;
    }
}

// curs_set has sent everything before it, so the style follows in order.
void CursesScreen::send_cursor_style(int style) {
    if (cursor_style_.empty()) return;
    host::write_all(fileno(output_), tiparm(cursor_style_.c_str(), style));
}

void CursesScreen::show_text(const vpc::TextScreen& text) {
    if (!fits_text()) {
        const Extent used = used_extent(text);
        if (used.columns > columns_ || used.rows > rows_) {
            show_too_small();
            return;
        }
    }
    const bool redraw = shown_ != Shown::text;
    const int last_row = std::min(rows_, vpc::text_rows);
    const int last_column = std::min(columns_, vpc::text_columns);
    // A hidden cursor may stand in a row that was cut off.
    const int cursor_row = std::min(text.cursor_row, last_row) - 1;
    const int cursor_column = std::min(text.cursor_column, last_column) - 1;
    if (own_cells_) {
        std::string out;
        if (redraw) {
            yield_to_ncurses();
            writer_->forget();
            out = writer_->erase_all();
        }
        std::vector<CellChange> changes;
        for (int row = 1; row <= last_row; ++row) {
            for (int column = 1; column <= last_column; ++column) {
                const vpc::Cell& cell = text.at(column, row);
                vpc::Cell& shown =
                    shown_cells_[static_cast<std::size_t>(row - 1) * vpc::text_columns + (column - 1)];
                if (!redraw && cell == shown) continue;
                shown = cell;
                changes.push_back(
                    {column - 1, row - 1, vpc::cp437_to_unicode[cell.ch], cell_colours(cell.attr, depth_)});
            }
        }
        out += writer_->update(changes, cursor_column, cursor_row);
        host::write_all(fileno(output_), out);
        writer_wrote_ = true;
        shown_ = Shown::text;
        set_cursor(text.cursor_shape);
        return;
    }
    // Everything is put into ncurses' picture of the screen; ncurses compares it with
    // what the terminal shows and sends the difference.
    if (redraw) werase(stdscr);
    for (int row = 1; row <= last_row; ++row) {
        for (int column = 1; column <= last_column; ++column) {
            const vpc::Cell& cell = text.at(column, row);
            vpc::Cell& shown =
                shown_cells_[static_cast<std::size_t>(row - 1) * vpc::text_columns + (column - 1)];
            if (!redraw && cell == shown) continue;
            shown = cell;
            draw_cell(column - 1, row - 1, vpc::cp437_to_unicode[cell.ch], cell_colours(cell.attr, depth_));
        }
    }
    shown_ = Shown::text;
    set_cursor(text.cursor_shape);
    wmove(stdscr, cursor_row, cursor_column);
    wrefresh(stdscr);
}

void CursesScreen::show_too_small() {
    if (shown_ == Shown::message) return;
    yield_to_ncurses();
    werase(stdscr);
    const std::string message = "filtresp needs a terminal of at least " + std::to_string(vpc::text_columns) +
                                " x " + std::to_string(vpc::text_rows) + " characters; this one has " +
                                std::to_string(columns_) + " x " + std::to_string(rows_) +
                                ". Enlarge it to go on. Ctrl-C ends the program.";
    int row = 0;
    for (const std::string& line : wrapped(message, columns_)) {
        if (row >= rows_) break;
        mvwaddnstr(stdscr, row++, 0, line.c_str(), columns_);
    }
    set_cursor(vpc::CursorShape::hidden);
    wrefresh(stdscr);
    shown_ = Shown::message;
}

void CursesScreen::show_symbols(const pictures::SymbolPicture& art) {
    if (own_cells_) {
        write_symbols(art);
        return;
    }
    yield_to_ncurses();
    werase(stdscr);
    for (int row = 0; row < art.rows && row < rows_; ++row)
        for (int column = 0; column < art.columns && column < columns_; ++column) {
            const pictures::SymbolCell& cell = art.at(column, row);
            draw_cell(column, row, cell.ch, pc_colours(cell.foreground, cell.background, depth_));
        }
    set_cursor(vpc::CursorShape::hidden);
    wrefresh(stdscr);
    shown_ = Shown::other;
}

// The cells that differ from the symbol art shown, a row at a time: a screen of them
// at once would take more memory than the art.
void CursesScreen::write_symbols(const pictures::SymbolPicture& art) {
    const bool redraw =
        shown_ != Shown::symbols || art.columns != shown_symbols_.columns || art.rows != shown_symbols_.rows;
    set_cursor(vpc::CursorShape::hidden);
    std::string out;
    if (redraw) {
        yield_to_ncurses();
        writer_->forget();
        out = writer_->erase_all();
    }
    const int rows = std::min(art.rows, rows_);
    const int columns = std::min(art.columns, columns_);
    std::vector<CellChange> changes;
    changes.reserve(static_cast<std::size_t>(std::max(columns, 0)));
    for (int row = 0; row < rows; ++row) {
        changes.clear();
        for (int column = 0; column < columns; ++column) {
            const pictures::SymbolCell& cell = art.at(column, row);
            if (!redraw && cell == shown_symbols_.at(column, row)) continue;
            changes.push_back({column, row, cell.ch, pc_colours(cell.foreground, cell.background, depth_)});
        }
        out += writer_->write(changes);
    }
    out += writer_->update({}, 0, 0);
    host::write_all(fileno(output_), out);
    writer_wrote_ = true;
    shown_symbols_ = art;
    shown_ = Shown::symbols;
}

void CursesScreen::show_blank() {
    if (own_cells_) {
        set_cursor(vpc::CursorShape::hidden);
        yield_to_ncurses();
        writer_->forget();
        host::write_all(fileno(output_), writer_->erase_all());
        // What comes next moves the cursor.
        writer_->forget();
        writer_wrote_ = true;
        shown_ = Shown::other;
        return;
    }
    yield_to_ncurses();
    werase(stdscr);
    set_cursor(vpc::CursorShape::hidden);
    wrefresh(stdscr);
    shown_ = Shown::other;
}

void CursesScreen::bell() { beep(); }

void CursesScreen::show_note(int row, const std::string& text) {
    if (row < 0 || row >= rows_) return;
    if (own_cells_ && shown_ != Shown::message) {
        // An image was written since, and moved the cursor.
        if (shown_ != Shown::text && shown_ != Shown::symbols) writer_->forget();
        writer_wrote_ = true;
        host::write_all(fileno(output_),
                        writer_->line(row, text.substr(0, static_cast<std::size_t>(columns_))));
        return;
    }
    yield_to_ncurses();
    int cursor_row = 0;
    int cursor_column = 0;
    getyx(stdscr, cursor_row, cursor_column);
    wmove(stdscr, row, 0);
    wclrtoeol(stdscr);
    mvwaddnstr(stdscr, row, 0, text.c_str(), columns_);
    wmove(stdscr, cursor_row, cursor_column);
    wrefresh(stdscr);
}

}  // namespace frontends::terminal
