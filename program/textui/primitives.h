#pragma once
// The small routines the text screens are built on.

void shadow_box(int X1, int Y1, int X2, int Y2, int back_color, int fore_color);
void writechar(unsigned char ch, int back_color, int fore_color, int repeat_char);
unsigned char read_char();
void reverse_video();
void normal_video();
void beep();
