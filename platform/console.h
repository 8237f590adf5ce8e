#pragma once
// The PC text console in 80x25 colour text mode, as the program calls it. Columns and
// rows count from 1. gotoxy/wherex/wherey are relative to the current window;
// window, gettext and puttext take screen coordinates.
#include <cstdint>

struct text_info {
    unsigned char winleft = 1;
    unsigned char wintop = 1;
    unsigned char winright = 80;
    unsigned char winbottom = 25;
    unsigned char attribute = 0x07;
    unsigned char normattr = 0x07;
    unsigned char currmode = 3;
    unsigned char screenheight = 25;
    unsigned char screenwidth = 80;
    unsigned char curx = 1;
    unsigned char cury = 1;
};

void textmode(int mode) noexcept;
void window(int left, int top, int right, int bottom) noexcept;
void clrscr() noexcept;
void gotoxy(int x, int y) noexcept;
int wherex() noexcept;
int wherey() noexcept;
void textcolor(int color) noexcept;
void textbackground(int color) noexcept;
void textattr(int attribute) noexcept;
int putch(int c) noexcept;
int cprintf(const char* format, ...) noexcept __attribute__((format(printf, 1, 2)));
int gettext(int left, int top, int right, int bottom, void* destination) noexcept;
int puttext(int left, int top, int right, int bottom, const void* source) noexcept;
void gettextinfo(text_info* info) noexcept;
void _setcursortype(int cursor_type) noexcept;

// Video BIOS services on display page 0, at the one cursor the console also moves.
// Service 08h: the character (low byte) and attribute (high byte) under the cursor.
std::uint16_t video_read_char_attr(int page) noexcept;
// Service 09h: `count` copies of ch with attribute attr from the cursor rightwards;
// the cursor does not move.
void video_write_char_attr(std::uint8_t ch, std::uint8_t attr, int page, int count) noexcept;
