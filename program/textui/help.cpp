#include "program/textui/help.h"

#include <iterator>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "program/textui/primitives.h"

namespace {

struct HelpLine {
    int x;  // in the text window inside the frame
    int y;
    const char* text;
};

// The names end in column 14 and the explanations start in column 17.
constexpr HelpLine key_names[] = {
    {10, 6, "0 - 9"},     {10, 7, "+ - ."},      {5, 8, "ARROW KEYS"}, {8, 9, "TAB KEY"},
    {6, 10, "ENTER KEY"}, {5, 11, "DELETE KEY"}, {6, 12, "BACKSPACE"},
};

constexpr HelpLine explanations[] = {
    {17, 6, "Enters numeric values in the field"},
    {17, 7, "Enters the sign or decimal point of the value"},
    {17, 8, "Moves the cursor in the corresponding direction"},
    {17, 9, "Moves cursor from numerator to denominator"},
    {17, 10, "Moves cursor to the begining of the next field"},
    {17, 11, "Deletes the entry at the current cursor position"},
    {17, 12, "Moves cursor one position left and deletes entry"},
};

void print_lines(const HelpLine* lines, int count) {
    for (int i = 0; i < count; ++i) {
        gotoxy(lines[i].x, lines[i].y);
        cprintf("%s", lines[i].text);
    }
}

}  // namespace

void help() {
    const int top = 4;
    const int bottom = 19;
    const int left = 5;
    const int right = 75;
    text_info textinfo;
    unsigned char buffer[4000];
    unsigned char ch = 0;

    gettextinfo(&textinfo);
    window(1, 1, 80, 25);
    // The box and the two shadow columns and the shadow row: every cell shadow_box
    // changes for this box.
    gettext(left, top, right + 2, bottom + 1, buffer);
    shadow_box(left, top, right, bottom, 3, 15);
    window(left + 1, top + 1, right - 1, bottom - 1);
    clrscr();

    gotoxy(30, 1);
    cprintf("HELP SCREEN");
    textcolor(0);
    gotoxy(2, 3);
    cprintf("Input the coefficients to the appropriate powers of z");
    gotoxy(2, 4);
    cprintf("The following keys can be used to enter the coefficients");
    textcolor(15);
    print_lines(key_names, static_cast<int>(std::size(key_names)));
    gotoxy(23, 14);
    _setcursortype(0);
    cprintf("Press any KEY to continue");
    textcolor(0);
    print_lines(explanations, static_cast<int>(std::size(explanations)));

    while (!kbhit()) {
    }
    ch = static_cast<unsigned char>(getch());
    // Any key closes the help, and the scan code of a function or cursor key must not
    // reach the form.
    if (ch == 0) getch();

    _setcursortype(2);
    puttext(left, top, right + 2, bottom + 1, buffer);
    window(textinfo.winleft, textinfo.wintop, textinfo.winright, textinfo.winbottom);
    // After the window: the saved position is relative to it.
    gotoxy(textinfo.curx, textinfo.cury);
    textattr(textinfo.attribute);
}
