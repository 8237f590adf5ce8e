#include "program/textui/form.h"

#include <cstdint>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/runtime.h"
#include "program/textui/help.h"
#include "program/textui/primitives.h"

namespace {

// Both windows run on to column 59 so that the cursor may stand at column 11, just past
// a field, while a field is rewritten. The numerator window also reaches the
// denominator field of its row (its columns 21-30), through which the read-back works.
void numerator_window() { window(form_numerator_column, form_first_row, 59, 18); }
void denominator_window() { window(form_denominator_column, form_first_row, 59, 18); }

// The characters stay, only their colours change: the screen is the form's one store.
void highlight_field() {
    unsigned char str[10];
    for (std::int16_t loop = 0; loop < 10; ++loop) {
        str[loop] = read_char();
        gotoxy(wherex() + 1, wherey());
    }
    reverse_video();
    gotoxy(1, wherey());
    for (std::int16_t loop = 0; loop < 10; ++loop) putch(str[loop]);
    gotoxy(1, wherey());
}

// putch would move the cursor to column 11, out of the field, so the last cell is
// written in place, and the beep says the field is full.
void enter_character(std::uint8_t ch) {
    if (wherex() <= 9) {
        putch(ch);
    } else {
        writechar(ch, 7, 1, 1);
        beep();
    }
}

// A rule, junction or divider character, white on blue, at a position of the box's
// window: each gets its own cursor placement, since writechar leaves the cursor put.
void frame_char(int x, int y, unsigned char ch, int repeat_char) {
    gotoxy(x, y);
    writechar(ch, 1, 15, repeat_char);
}

void draw_form() {
    textbackground(7);
    clrscr();
    shadow_box(20, 3, 60, 21, 1, 15);
    window(21, 4, 59, 20);
    clrscr();
    window(20, 3, 60, 21);

    // Positions from here on are (screen column - 19, screen row - 2).
    gotoxy(11, 2);
    cprintf("FILTER COEFFICIENTS");
    gotoxy(6, 18);
    cprintf("F1 HELP    F5 Quit    F10 PLOT");
    gotoxy(7, 4);
    cprintf("NUMERATOR");
    gotoxy(26, 4);
    cprintf("DENOMINATOR");

    frame_char(1, 3, 0xCC, 1);
    frame_char(2, 3, 0xCD, 39);
    frame_char(41, 3, 0xB9, 1);
    frame_char(1, 5, 0xC7, 1);
    frame_char(1, 17, 0xC7, 1);
    frame_char(2, 5, 0xC4, 39);
    frame_char(41, 5, 0xB6, 1);
    frame_char(41, 17, 0xB6, 1);
    frame_char(2, 17, 0xC4, 39);
    frame_char(20, 3, 0xD1, 1);
    frame_char(20, 17, 0xC1, 1);
    for (std::int16_t loop = 4; loop <= 16; ++loop) frame_char(20, loop, 0xB3, 1);
    // Last, over the divider drawn through the middle rule.
    frame_char(20, 5, 0xC5, 1);

    for (std::int16_t loop = 0; loop <= 9; ++loop) {
        gotoxy(3, 6 + loop);
        cprintf("z-%i", loop);
        gotoxy(22, 6 + loop);
        cprintf("z-%i", loop);
    }
    // One column further left, so that all labels end in the same column.
    gotoxy(2, 16);
    cprintf("z-10");
    gotoxy(21, 16);
    cprintf("z-10");
}

}  // namespace

void switch_line() {
    unsigned char str[10];
    gotoxy(1, wherey());
    for (std::int16_t loop = 0; loop < 10; ++loop) {
        str[loop] = read_char();
        gotoxy(wherex() + 1, wherey());
    }
    normal_video();
    gotoxy(1, wherey());
    for (std::int16_t loop = 0; loop < 10; ++loop) putch(str[loop]);
}

void coeff_box() {
    std::int16_t num = 1;
    std::uint8_t fk = 0;
    std::uint8_t ch = 0;
    std::int16_t tab = 0;
    std::int16_t test = 0;
    std::int16_t period = 0;
    std::int16_t X = 0;

    draw_form();
    numerator_window();
    test = 0;

    while (test != 1) {
        tab = 0;
        highlight_field();

        while (fk == 0 || tab == 1) {
            tab = 0;
            ch = static_cast<std::uint8_t>(getch());
            if (ch >= '0' && ch <= '9') {
                enter_character(ch);
            } else if (ch != 0) {
                switch (ch) {
                    case '.':
                        // Every cell counts, the one under the cursor too: typing a "." over
                        // the field's only "." is refused as well.
                        X = static_cast<std::int16_t>(wherex());
                        period = 0;
                        for (std::int16_t loop = 1; loop <= 10; ++loop) {
                            gotoxy(loop, wherey());
                            if (read_char() == '.') period = 1;
                        }
                        gotoxy(X, wherey());
                        if (period == 1) {
                            beep();
                        } else {
                            enter_character(ch);
                        }
                        break;
                    case '+':
                    case '-':
                        if (wherex() == 1) {
                            putch(ch);
                        } else {
                            beep();
                        }
                        break;
                    case 8:
                        // Code 0, not a space: the read-back stops at it, so an erased
                        // tail never joins the number.
                        if (wherex() >= 2) {
                            writechar(0, 7, 1, 1);
                            putch(8);
                            writechar(0, 7, 1, 1);
                        } else {
                            beep();
                        }
                        break;
                    case 9:
                        num = num == 1 ? 0 : 1;
                        switch_line();
                        if (num == 1) {
                            numerator_window();
                        } else {
                            denominator_window();
                        }
                        gotoxy(1, 1);
                        highlight_field();
                        tab = 1;
                        break;
                    case 13:
                        fk = 1;
                        ch = 80;
                        break;
                    default: beep(); break;
                }
            } else {
                ch = static_cast<std::uint8_t>(getch());
                fk = 0;
                switch (ch) {
                    case 59: help(); break;
                    case 63:
                        window(1, 1, 80, 25);
                        textbackground(0);
                        textcolor(15);
                        clrscr();
                        pc::exit(0);
                    case 75:
                        if (wherex() >= 2) {
                            gotoxy(wherex() - 1, wherey());
                        } else {
                            beep();
                        }
                        break;
                    case 77:
                        if (wherex() <= 9) {
                            gotoxy(wherex() + 1, wherey());
                        } else {
                            beep();
                        }
                        break;
                    default: fk = 1; break;
                }
            }
        }

        if (fk == 1) {
            fk = 0;
            switch (ch) {
                case 72:
                    switch_line();
                    gotoxy(1, wherey() == 1 ? 11 : wherey() - 1);
                    break;
                case 80:
                    switch_line();
                    gotoxy(1, wherey() == 11 ? 1 : wherey() + 1);
                    break;
                case 68: test = 1; break;
                default:
                    beep();
                    gotoxy(1, wherey());
                    break;
            }
        }
    }
}

double field_value(const char (&str)[form_field_cells]) {
    char text[form_field_cells + 1];
    int length = 0;
    while (length < form_field_cells && str[length] != 0) {
        text[length] = str[length];
        ++length;
    }
    text[length] = 0;
    return pc::atof(text);
}
