#pragma once
// The text console's state and operations: 80x25 cells of character and attribute, the
// current window, the current attribute, and the one cursor shared with the video BIOS.
#include <cstdint>
#include <string_view>

#include "platform/console.h"
#include "platform/display.h"

namespace vpc {

class Speaker;

class Console {
public:
    explicit Console(Speaker& speaker) noexcept;

    const TextScreen& screen() const noexcept { return screen_; }
    std::uint64_t version() const noexcept { return version_; }  // grows with every change

    void textmode(int mode) noexcept;
    void window(int left, int top, int right, int bottom) noexcept;
    void clrscr() noexcept;
    void gotoxy(int x, int y) noexcept;
    int wherex() const noexcept;
    int wherey() const noexcept;
    void textcolor(int color) noexcept;
    void textbackground(int color) noexcept;
    void textattr(int attribute) noexcept;
    void putch(std::uint8_t c) noexcept;
    void write(std::string_view text) noexcept;      // cprintf's output, character by character
    void tty_write(std::string_view text) noexcept;  // standard output: keeps cell attributes
    bool gettext(int left, int top, int right, int bottom, void* destination) const noexcept;
    bool puttext(int left, int top, int right, int bottom, const void* source) noexcept;
    text_info info() const noexcept;
    void set_cursor_type(int cursor_type) noexcept;
    std::uint16_t read_char_attr() const noexcept;
    void write_char_attr(std::uint8_t ch, std::uint8_t attr, int count) noexcept;

private:
    void put(Cell& cell, Cell value) noexcept;
    void move_cursor(int column, int row) noexcept;
    void fill(int left, int top, int right, int bottom, Cell value) noexcept;
    void scroll_up(int left, int top, int right, int bottom, std::uint8_t blank_attr) noexcept;
    void window_line_feed() noexcept;
    void screen_line_feed() noexcept;

    Speaker& speaker_;
    TextScreen screen_;
    std::uint64_t version_ = 1;
    text_info state_;  // window (screen coordinates) and attributes; curx/cury unused here
};

}  // namespace vpc
