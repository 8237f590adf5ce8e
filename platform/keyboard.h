#pragma once
// Keyboard without echo. A function or cursor key arrives as 0, then its scan code.

int getch() noexcept;
int kbhit() noexcept;  // non-zero while a key waits; consumes nothing
