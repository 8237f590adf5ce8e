#include "frontends/terminal/cell_writer.h"

#include <curses.h>

#include <algorithm>
#include <string_view>
#include <utility>

namespace frontends::terminal {

namespace {

std::string with(const std::string& capability, int a) {
    if (capability.empty()) return {};
    const char* text = tiparm(capability.c_str(), a);
    return text != nullptr ? text : std::string();
}

std::string with(const std::string& capability, int a, int b) {
    if (capability.empty()) return {};
    const char* text = tiparm(capability.c_str(), a, b);
    return text != nullptr ? text : std::string();
}

void append_utf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

// ESC [ params m: its params, or nothing when text is not exactly such a sequence.
std::optional<std::string_view> sgr_params(std::string_view text) {
    if (text.size() < 3 || text.substr(0, 2) != "\x1b[" || text.back() != 'm') return std::nullopt;
    const std::string_view params = text.substr(2, text.size() - 3);
    for (const char c : params)
        if ((c < '0' || c > '9') && c != ';' && c != ':') return std::nullopt;
    return params;
}

// Consecutive SGR sequences as one: ESC[0m ESC[38;5;19m ESC[48;5;248m is
// ESC[0;38;5;19;48;5;248m. Anything else (the charset part of xterm's sgr0) stays.
std::string joined(const std::vector<std::string>& pieces) {
    std::string out;
    std::string params;
    bool open = false;
    const auto close = [&] {
        if (open) out += "\x1b[" + params + "m";
        open = false;
        params.clear();
    };
    for (const std::string& piece : pieces) {
        std::string_view rest = piece;
        // sgr0 may lead with something other than SGR; its SGR tail still joins.
        const std::size_t tail = rest.rfind("\x1b[");
        std::string_view head = tail == std::string_view::npos ? rest : rest.substr(0, tail);
        std::string_view sgr = tail == std::string_view::npos ? std::string_view{} : rest.substr(tail);
        if (!sgr_params(sgr)) {
            head = rest;
            sgr = {};
        }
        if (!head.empty()) {
            close();
            out += head;
        }
        if (const auto p = sgr_params(sgr)) {
            if (open) params += ';';
            params += p->empty() ? std::string_view("0") : *p;
            open = true;
        }
    }
    close();
    return out;
}

bool blank(char32_t ch) { return ch == U' ' || ch == 0; }

// Runs of side by side cells, as [first, end) of changes.
std::vector<std::pair<std::size_t, std::size_t>> runs_of(const std::vector<CellChange>& changes) {
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (std::size_t i = 0; i < changes.size();) {
        std::size_t end = i + 1;
        while (end < changes.size() && changes[end].row == changes[i].row &&
               changes[end].column == changes[end - 1].column + 1)
            ++end;
        runs.emplace_back(i, end);
        i = end;
    }
    return runs;
}

}  // namespace

CellWriter::CellWriter(TerminalStrings strings) : strings_(std::move(strings)) {}

void CellWriter::set_size(int columns, int rows) {
    strings_.columns = columns;
    strings_.rows = rows;
    forget();
}

void CellWriter::forget() {
    pen_.reset();
    cursor_column_ = -1;
    cursor_row_ = -1;
}

std::string CellWriter::normal() {
    if (pen_ && pen_->plain) return {};
    pen_ = Pen{};
    return strings_.sgr0;
}

std::string CellWriter::erase_all() {
    std::string out = normal();
    if (!strings_.clear.empty()) {
        out += strings_.clear;
        cursor_column_ = 0;
        cursor_row_ = 0;
        cleared_ = true;
    }
    return out;
}

// The shortest of an absolute and the relative moves the terminal has.
void CellWriter::move_to(std::string& out, int column, int row) {
    if (column == cursor_column_ && row == cursor_row_) return;
    std::string best = with(strings_.cup, row, column);
    const auto consider = [&](std::string candidate) {
        if (!candidate.empty() && (best.empty() || candidate.size() < best.size()))
            best = std::move(candidate);
    };
    if (cursor_column_ >= 0 && cursor_row_ >= 0) {
        if (row == cursor_row_) {
            const int left = cursor_column_ - column;
            if (left == 1) consider(strings_.cub1);
            if (left > 0) consider(with(strings_.cub, left));
            if (left < 0) consider(with(strings_.cuf, -left));
        } else if (column == cursor_column_) {
            consider(row > cursor_row_ ? with(strings_.cud, row - cursor_row_)
                                       : with(strings_.cuu, cursor_row_ - row));
        }
    }
    out += best;
    cursor_column_ = column;
    cursor_row_ = row;
}

// Only then is reverse video known to keep the colours and to go by SGR 27.
bool CellWriter::reverse_is_sgr_7() const noexcept { return strings_.rev == "\x1b[7m"; }

// The pieces that take the terminal from the pen it has to wanted. An attribute can
// only be switched off by sgr0, which takes the colours too; reverse video also by
// ECMA-48's SGR 27 where the terminal's reverse is SGR 7.
std::string CellWriter::pen_change(const Pen& wanted) const {
    std::vector<std::string> pieces;
    CellColours now;
    bool reset = !pen_ || pen_->plain;
    bool reverse_off = false;
    if (pen_ && !pen_->plain) {
        now = pen_->colours;
        reset = (now.bold && !wanted.colours.bold) || (now.blink && !wanted.colours.blink);
        if (now.reverse && !wanted.colours.reverse) {
            if (reverse_is_sgr_7())
                reverse_off = true;
            else
                reset = true;
        }
    }
    if (reset) {
        if (!pen_ || !pen_->plain) pieces.push_back(strings_.sgr0);
        now = CellColours{-1, -1, false, false, false};
    } else if (reverse_off) {
        pieces.push_back("\x1b[27m");
    }
    if (wanted.colours.bold && !now.bold) pieces.push_back(strings_.bold);
    if (wanted.colours.blink && !now.blink) pieces.push_back(strings_.blink);
    if (wanted.colours.reverse && !now.reverse) pieces.push_back(strings_.rev);
    const bool coloured = !strings_.setaf.empty() && !strings_.setab.empty();
    if (coloured && wanted.colours.foreground != now.foreground)
        pieces.push_back(with(strings_.setaf, wanted.colours.foreground));
    if (coloured && wanted.colours.background != now.background)
        pieces.push_back(with(strings_.setab, wanted.colours.background));
    return joined(pieces);
}

// A cell shows the same in its colours and in the two swapped under reverse video; the
// shorter change wins (a move between fields swaps the form's two colours: SGR 7 or
// 27 instead of two colour sequences, which are long on a direct-colour terminal).
// erasing: the pen erases cells, which shows no reverse video.
void CellWriter::set_pen(std::string& out, const CellColours& colours, bool erasing) {
    const bool coloured = !strings_.setaf.empty() && !strings_.setab.empty();
    Pen wanted{colours, false};
    if (!coloured) wanted.colours.foreground = wanted.colours.background = -1;
    std::optional<Pen> swapped;
    // Indexed colours only: xterm (patch 379) shows direct colours under reverse video
    // otherwise than the same two swapped.
    const bool indexed = colours.foreground < 256 && colours.background < 256;
    if (coloured && indexed && !erasing && !colours.reverse && !colours.bold && !colours.blink &&
        reverse_is_sgr_7()) {
        swapped = wanted;
        std::swap(swapped->colours.foreground, swapped->colours.background);
        swapped->colours.reverse = true;
    }
    if (pen_ && (*pen_ == wanted || (swapped && *pen_ == *swapped))) return;
    std::string change = pen_change(wanted);
    if (swapped) {
        std::string other = pen_change(*swapped);
        if (other.size() < change.size()) {
            change = std::move(other);
            wanted = *swapped;
        }
    }
    out += change;
    pen_ = wanted;
}

// Cells changes[first, end) stand side by side in one row.
void CellWriter::write_run(std::string& out, const std::vector<CellChange>& changes, std::size_t first,
                           std::size_t end) {
    // A tail of blanks in one colour can be erased instead of written, where erasing
    // paints the current background (and the cell has no reverse video, which erasing
    // would not show).
    // Not on a screen just cleared: tmux, under a terminal type that claims erasing in
    // colour, leaves cells that were never written in its own colours.
    std::size_t tail = end;
    if (!strings_.ech.empty() && strings_.bce && !cleared_) {
        const CellColours& last = changes[end - 1].colours;
        while (tail > first && blank(changes[tail - 1].ch) && changes[tail - 1].colours == last &&
               !last.reverse)
            --tail;
        // Erasing leaves the cursor where it was, which often saves a move back.
        if (with(strings_.ech, static_cast<int>(end - tail)).size() > end - tail + 1) tail = end;
    }
    write_cells(out, changes, first, tail);
    if (tail == end) return;
    // Erasing takes the colours as they are, never swapped under reverse video: where
    // that costs more than writing the blanks, they are written.
    CellWriter erasing = *this;
    std::string erased;
    erasing.move_to(erased, changes[tail].column, changes[tail].row);
    erasing.set_pen(erased, changes[tail].colours, /*erasing=*/true);
    erased += with(strings_.ech, static_cast<int>(end - tail));
    CellWriter writing = *this;
    std::string written;
    writing.write_cells(written, changes, tail, end);
    // Written, the cursor ends after the blanks, and often has to come back.
    CellWriter returning = writing;
    std::string back;
    returning.move_to(back, changes[tail].column, changes[tail].row);
    if (written.size() + back.size() < erased.size()) {
        *this = std::move(writing);
        out += written;
    } else {
        *this = std::move(erasing);
        out += erased;
    }
}

void CellWriter::write_cells(std::string& out, const std::vector<CellChange>& changes, std::size_t first,
                             std::size_t end) {
    const TerminalStrings& s = strings_;
    for (std::size_t i = first; i < end; ++i) {
        const CellChange& cell = changes[i];
        // Without xenl, writing the bottom right cell would scroll the screen.
        if (s.am && !s.xenl && cell.column == s.columns - 1 && cell.row == s.rows - 1) continue;
        move_to(out, cell.column, cell.row);
        set_pen(out, cell.colours);
        const char32_t ch = cell.ch == 0 ? U' ' : cell.ch;
        // rep writes its character as one byte: ASCII only. A large terminal's symbol
        // art is mostly such runs of blanks in the background's colour.
        std::size_t same = 1;
        if (!s.rep.empty() && ch < 0x80) {
            while (i + same < end && changes[i + same].colours == cell.colours &&
                   (changes[i + same].ch == 0 ? U' ' : changes[i + same].ch) == ch &&
                   !(s.am && !s.xenl && changes[i + same].column == s.columns - 1 &&
                     changes[i + same].row == s.rows - 1))
                ++same;
        }
        if (const std::string repeated =
                same > 1 ? with(s.rep, static_cast<int>(ch), static_cast<int>(same)) : std::string();
            !repeated.empty() && repeated.size() < same) {
            out += repeated;
            cursor_column_ += static_cast<int>(same);
            i += same - 1;
        } else {
            append_utf8(out, ch);
            ++cursor_column_;
        }
        // In the last column the cursor waits to wrap; terminals disagree on where it is.
        if (cursor_column_ >= s.columns) cursor_column_ = cursor_row_ = -1;
    }
}

std::string CellWriter::update(const std::vector<CellChange>& changes, int cursor_column, int cursor_row) {
    // The run where the cursor ends goes last, so that the cursor is already there.
    std::vector<std::pair<std::size_t, std::size_t>> runs = runs_of(changes);
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const CellChange& start = changes[runs[r].first];
        if (start.row == cursor_row && start.column == cursor_column) {
            std::rotate(runs.begin() + static_cast<std::ptrdiff_t>(r),
                        runs.begin() + static_cast<std::ptrdiff_t>(r) + 1, runs.end());
            break;
        }
    }
    std::string out;
    for (const auto& [first, end] : runs) write_run(out, changes, first, end);
    move_to(out, cursor_column, cursor_row);
    cleared_ = false;
    home_column_ = cursor_column;
    home_row_ = cursor_row;
    return out;
}

std::string CellWriter::write(const std::vector<CellChange>& changes) {
    std::string out;
    for (const auto& [first, end] : runs_of(changes)) write_run(out, changes, first, end);
    return out;
}

std::string CellWriter::line(int row, const std::string& text) {
    std::string out;
    move_to(out, 0, row);
    out += normal();
    out += text;
    out += strings_.el;
    cursor_column_ = -1;  // text may hold characters of any width
    move_to(out, home_column_, home_row_);
    return out;
}

}  // namespace frontends::terminal
