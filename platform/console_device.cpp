#include "platform/console_device.h"

#include <algorithm>

#include "platform/speaker_device.h"

namespace vpc {

namespace {

constexpr int screen_cells = text_columns * text_rows;

bool on_screen(int left, int top, int right, int bottom) noexcept {
    return 1 <= left && left <= right && right <= text_columns && 1 <= top && top <= bottom &&
           bottom <= text_rows;
}

}  // namespace

Console::Console(Speaker& speaker) noexcept : speaker_(speaker) { textmode(3); }

void Console::put(Cell& cell, Cell value) noexcept {
    if (cell == value) return;
    cell = value;
    ++version_;
}

// The cursor is visible, so moving it is a change a front end must show.
void Console::move_cursor(int column, int row) noexcept {
    if (screen_.cursor_column == column && screen_.cursor_row == row) return;
    screen_.cursor_column = column;
    screen_.cursor_row = row;
    ++version_;
}

void Console::fill(int left, int top, int right, int bottom, Cell value) noexcept {
    for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column) put(screen_.at(column, row), value);
}

void Console::scroll_up(int left, int top, int right, int bottom, std::uint8_t blank_attr) noexcept {
    for (int row = top; row < bottom; ++row)
        for (int column = left; column <= right; ++column)
            put(screen_.at(column, row), screen_.at(column, row + 1));
    fill(left, bottom, right, bottom, Cell{' ', blank_attr});
}

// The machine has a single text mode: every request, the "last mode" one included, gives
// 80x25 colour, which is all the program asks for.
void Console::textmode(int) noexcept {
    state_ = text_info{};
    screen_.cells.fill(Cell{' ', state_.normattr});
    screen_.cursor_column = 1;
    screen_.cursor_row = 1;
    screen_.cursor_shape = CursorShape::underline;
    ++version_;
}

void Console::window(int left, int top, int right, int bottom) noexcept {
    if (!on_screen(left, top, right, bottom)) return;
    state_.winleft = static_cast<unsigned char>(left);
    state_.wintop = static_cast<unsigned char>(top);
    state_.winright = static_cast<unsigned char>(right);
    state_.winbottom = static_cast<unsigned char>(bottom);
    move_cursor(left, top);
}

void Console::clrscr() noexcept {
    fill(state_.winleft, state_.wintop, state_.winright, state_.winbottom, Cell{' ', state_.attribute});
    move_cursor(state_.winleft, state_.wintop);
}

void Console::gotoxy(int x, int y) noexcept {
    const int width = state_.winright - state_.winleft + 1;
    const int height = state_.winbottom - state_.wintop + 1;
    if (x < 1 || x > width || y < 1 || y > height) return;
    move_cursor(state_.winleft + x - 1, state_.wintop + y - 1);
}

int Console::wherex() const noexcept { return screen_.cursor_column - state_.winleft + 1; }
int Console::wherey() const noexcept { return screen_.cursor_row - state_.wintop + 1; }

// The blink bit travels with the foreground: textcolor(BLINK + c) sets it, and
// textbackground only ever has three bits to give.
void Console::textcolor(int color) noexcept {
    state_.attribute = static_cast<unsigned char>((state_.attribute & 0x70) | (color & 0x8F));
}

void Console::textbackground(int color) noexcept {
    state_.attribute =
        static_cast<unsigned char>((state_.attribute & 0x8F) | ((static_cast<unsigned>(color) << 4) & 0x70));
}

void Console::textattr(int attribute) noexcept { state_.attribute = static_cast<unsigned char>(attribute); }

// Both line feeds leave the cursor's column alone, as the PC's do; only the scroll
// region differs (the window here, the whole screen for standard output).
void Console::window_line_feed() noexcept {
    if (screen_.cursor_row >= state_.winbottom) {
        scroll_up(state_.winleft, state_.wintop, state_.winright, state_.winbottom, state_.attribute);
        move_cursor(screen_.cursor_column, state_.winbottom);
    } else {
        move_cursor(screen_.cursor_column, screen_.cursor_row + 1);
    }
}

void Console::putch(std::uint8_t c) noexcept {
    const int column = screen_.cursor_column;
    const int row = screen_.cursor_row;
    switch (c) {
        case 7: speaker_.bell(); return;
        case 8:
            if (column > state_.winleft) move_cursor(column - 1, row);
            return;
        case 10: window_line_feed(); return;
        case 13: move_cursor(state_.winleft, row); return;
        default: break;
    }
    put(screen_.at(column, row), Cell{c, state_.attribute});
    if (column >= state_.winright) {
        move_cursor(state_.winleft, row);
        window_line_feed();
    } else {
        move_cursor(column + 1, row);
    }
}

void Console::write(std::string_view text) noexcept {
    for (char c : text) putch(static_cast<std::uint8_t>(c));
}

// The new bottom row takes the attribute of the cell under the cursor, as the video
// BIOS teletype does when it scrolls.
void Console::screen_line_feed() noexcept {
    if (screen_.cursor_row >= text_rows) {
        scroll_up(1, 1, text_columns, text_rows, screen_.at(screen_.cursor_column, screen_.cursor_row).attr);
    } else {
        move_cursor(screen_.cursor_column, screen_.cursor_row + 1);
    }
}

// Standard output goes through DOS to the video BIOS teletype: it knows nothing of the
// console's window or attribute, writes characters only, and the C library has already
// turned every "\n" into carriage return plus line feed.
void Console::tty_write(std::string_view text) noexcept {
    for (char byte : text) {
        const auto c = static_cast<std::uint8_t>(byte);
        const int column = screen_.cursor_column;
        const int row = screen_.cursor_row;
        switch (c) {
            case 7: speaker_.bell(); break;
            case 8:
                if (column > 1) move_cursor(column - 1, row);
                break;
            case 10:
                move_cursor(1, row);
                screen_line_feed();
                break;
            case 13: move_cursor(1, row); break;
            default: {
                Cell& cell = screen_.at(column, row);
                put(cell, Cell{c, cell.attr});
                if (column >= text_columns) {
                    move_cursor(1, row);
                    screen_line_feed();
                } else {
                    move_cursor(column + 1, row);
                }
            }
        }
    }
}

bool Console::gettext(int left, int top, int right, int bottom, void* destination) const noexcept {
    if (!on_screen(left, top, right, bottom)) return false;
    auto* out = static_cast<std::uint8_t*>(destination);
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            const Cell& cell = screen_.at(column, row);
            *out++ = cell.ch;
            *out++ = cell.attr;
        }
    }
    return true;
}

bool Console::puttext(int left, int top, int right, int bottom, const void* source) noexcept {
    if (!on_screen(left, top, right, bottom)) return false;
    const auto* in = static_cast<const std::uint8_t*>(source);
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            put(screen_.at(column, row), Cell{in[0], in[1]});
            in += 2;
        }
    }
    return true;
}

text_info Console::info() const noexcept {
    text_info info = state_;
    info.curx = static_cast<unsigned char>(wherex());
    info.cury = static_cast<unsigned char>(wherey());
    return info;
}

void Console::set_cursor_type(int cursor_type) noexcept {
    CursorShape shape;
    switch (cursor_type) {
        case 0: shape = CursorShape::hidden; break;
        case 1: shape = CursorShape::block; break;
        case 2: shape = CursorShape::underline; break;
        default: return;
    }
    if (screen_.cursor_shape == shape) return;
    screen_.cursor_shape = shape;
    ++version_;
}

std::uint16_t Console::read_char_attr() const noexcept {
    const Cell& cell = screen_.at(screen_.cursor_column, screen_.cursor_row);
    return static_cast<std::uint16_t>(cell.ch | (cell.attr << 8));
}

// Video memory is one run of cells, so a count reaching past column 80 goes on at
// column 1 of the next row, as on the PC; it stops at the last cell of the screen, where
// the PC would go on into memory that page 0 does not show.
void Console::write_char_attr(std::uint8_t ch, std::uint8_t attr, int count) noexcept {
    if (count <= 0) return;
    const int first = (screen_.cursor_row - 1) * text_columns + (screen_.cursor_column - 1);
    const int last = first + std::min(count, screen_cells - first);
    for (int index = first; index < last; ++index) put(screen_.cells[index], Cell{ch, attr});
}

}  // namespace vpc
