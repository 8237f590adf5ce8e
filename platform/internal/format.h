#pragma once
// printf-style formatting for the console, standard output and the printer stream. It
// never asks the locale: the decimal point is always ".", and numbers come from
// std::to_chars. The result is a std::string because "%c" of 0 is a real 0 byte that
// the printer and the console must receive.
//
// Flags - + space 0 #, width and precision (also as *), the length modifiers hh h l ll
// j z t L, and the conversions d i u o x X c s p f F e E g G %. A directive it does not
// know is copied through as written.
#include <cstdarg>
#include <string>

namespace vpc::internal {

std::string vformat(const char* format, std::va_list arguments) noexcept;
std::string format(const char* format, ...) noexcept __attribute__((format(printf, 1, 2)));

}  // namespace vpc::internal
