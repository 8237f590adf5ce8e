#pragma once
// The few C library services the program uses, in the forms the PC gave them:
// conversions that never depend on the locale, standard output that lands on the
// console, and a program end that leaves the real display as it was found.

namespace pc {

// Leading blanks, an optional sign, digits with at most one point; stops at the first
// character that cannot continue the number; 0 when there is no number.
double atof(const char* text) noexcept;

// General format with `digits` significant digits, no trailing zeros, no trailing
// point ("0", "0.2", "1"). buffer must hold digits + 8 characters.
char* gcvt(double value, int digits, char* buffer) noexcept;

// Standard output. On this machine it is the console: text goes to the cursor with
// the attributes already on the screen, "\n" as carriage return plus line feed.
int printf(const char* format, ...) noexcept __attribute__((format(printf, 1, 2)));

[[noreturn]] void exit(int status) noexcept;

}  // namespace pc
