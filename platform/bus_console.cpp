// The console, keyboard and speaker calls of the program, passed on to the installed
// machine.
#include <cstdarg>

#include "platform/console.h"
#include "platform/internal/format.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/speaker.h"

namespace {

// Looked up again at each call, so output goes to whichever machine is installed at that moment;
// with none installed the program aborts.
vpc::Console& console() noexcept { return vpc::this_machine().console(); }

}  // namespace

void textmode(int mode) noexcept { console().textmode(mode); }
// A rectangle that does not fit the screen is ignored; a valid one also moves the cursor to its
// top left corner.
void window(int left, int top, int right, int bottom) noexcept { console().window(left, top, right, bottom); }
void clrscr() noexcept { console().clrscr(); }
void gotoxy(int x, int y) noexcept { console().gotoxy(x, y); }
int wherex() noexcept { return console().wherex(); }
int wherey() noexcept { return console().wherey(); }
void textcolor(int color) noexcept { console().textcolor(color); }
void textbackground(int color) noexcept { console().textbackground(color); }
void textattr(int attribute) noexcept { console().textattr(attribute); }

// Only the low byte counts: -1 writes character 255 and returns 255. Codes 7, 8, 10 and 13 act as
// controls instead of being drawn.
int putch(int c) noexcept {
    console().putch(static_cast<std::uint8_t>(c));
    return c & 0xFF;
}

// The text is formatted whole, then written through the window. A "\n" only moves down and keeps
// the column, so a new line needs "\r\n". The result counts control characters too.
int cprintf(const char* format, ...) noexcept {
    std::va_list arguments;
    va_start(arguments, format);
    const std::string text = vpc::internal::vformat(format, arguments);
    va_end(arguments);
    console().write(text);
    return static_cast<int>(text.size());
}

// The destination needs two bytes a cell, character then attribute: 4000 for the full screen. An
// invalid rectangle returns 0 and leaves it untouched.
int gettext(int left, int top, int right, int bottom, void* destination) noexcept {
    return console().gettext(left, top, right, bottom, destination) ? 1 : 0;
}

// Reads the layout gettext writes, and leaves the cursor where it was.
int puttext(int left, int top, int right, int bottom, const void* source) noexcept {
    return console().puttext(left, top, right, bottom, source) ? 1 : 0;
}

// The cursor position in the result is relative to the window.
void gettextinfo(text_info* info) noexcept { *info = console().info(); }
void _setcursortype(int cursor_type) noexcept { console().set_cursor_type(cursor_type); }

// Only display page 0 exists on this machine: other pages read as 0 and take no writes.
std::uint16_t video_read_char_attr(int page) noexcept {
    // An 'A' with attribute 0x1E reads as 0x1E41.
    return page == 0 ? console().read_char_attr() : std::uint16_t{0};
}

void video_write_char_attr(std::uint8_t ch, std::uint8_t attr, int page, int count) noexcept {
    if (page == 0) console().write_char_attr(ch, attr, count);
}

int getch() noexcept { return vpc::this_machine().getch(); }
int kbhit() noexcept { return vpc::this_machine().kbhit() ? 1 : 0; }

// Takes no duration: a program times a tone by calling delay between sound and nosound.
void sound(unsigned frequency_hz) noexcept { vpc::this_machine().speaker().sound(frequency_hz); }
void delay(unsigned milliseconds) noexcept { vpc::this_machine().delay(milliseconds); }
void nosound() noexcept { vpc::this_machine().speaker().nosound(); }
