#include "program/textui/primitives.h"

#include <algorithm>
#include <cstdint>

#include "platform/console.h"
#include "platform/speaker.h"

namespace {

// window() ignores a rectangle that leaves the screen and clrscr() would then clear
// whatever window was current; cut the rectangle to the screen instead, so a box near
// the edge loses only the part of its shadow that has nowhere to go.
void clear_on_screen(int left, int top, int right, int bottom, int attribute) {
    left = std::max(left, 1);
    top = std::max(top, 1);
    right = std::min(right, 80);
    bottom = std::min(bottom, 25);
    const bool visible = left <= right && top <= bottom;
    if (visible) window(left, top, right, bottom);
    textattr(attribute);
    if (visible) clrscr();
}

// The window is the whole screen here, so gotoxy takes screen positions. A position off
// the screen would leave gotoxy ignored and the character written wherever the cursor
// stood, so the run is cut to the screen.
void frame_run(int x, int y, unsigned char ch, int count, int back_color, int fore_color) {
    if (y < 1 || y > 25) return;
    if (x < 1) {
        count -= 1 - x;
        x = 1;
    }
    count = std::min(count, 81 - x);
    if (count <= 0) return;
    gotoxy(x, y);
    writechar(ch, back_color, fore_color, count);
}

}  // namespace

void shadow_box(int X1, int Y1, int X2, int Y2, int back_color, int fore_color) {
    if (!(X1 < X2 && X2 <= 80 && Y1 < Y2 && Y2 <= 25)) return;

    // The shadow is a black rectangle drawn first and mostly covered by the body, not a
    // darkening of what lies beneath: the characters under the strip are lost.
    clear_on_screen(X1 + 2, Y1 + 1, X2 + 2, Y2 + 1, 0);
    clear_on_screen(X1, Y1, X2, Y2, back_color * 16 + fore_color);

    window(1, 1, 80, 25);
    const int inner = X2 - X1 - 1;
    frame_run(X1, Y1, 201, 1, back_color, fore_color);
    frame_run(X1 + 1, Y1, 205, inner, back_color, fore_color);
    frame_run(X2, Y1, 187, 1, back_color, fore_color);
    for (int loop = Y2 - 1; loop >= Y1 + 1; --loop) {
        frame_run(X1, loop, 186, 1, back_color, fore_color);
        frame_run(X2, loop, 186, 1, back_color, fore_color);
    }
    frame_run(X1, Y2, 200, 1, back_color, fore_color);
    frame_run(X1 + 1, Y2, 205, inner, back_color, fore_color);
    frame_run(X2, Y2, 188, 1, back_color, fore_color);
    gotoxy(X1 + 1, Y1 + 1);
}

void writechar(unsigned char ch, int back_color, int fore_color, int repeat_char) {
    const int att = back_color * 16 + fore_color;
    video_write_char_attr(ch, static_cast<std::uint8_t>(att & 0xFF), 0, repeat_char);
}

unsigned char read_char() {
    const unsigned char ch = static_cast<unsigned char>(video_read_char_attr(0) & 0xFF);
    return ch;
}

// textcolor takes the blink bit from its argument and textbackground the three
// background bits, so together they leave no bit of the previous attribute behind.
void reverse_video() {
    textcolor(1);
    textbackground(7);
}

void normal_video() {
    textcolor(7);
    textbackground(1);
}

void beep() {
    sound(500);
    delay(100);
    nosound();
}
