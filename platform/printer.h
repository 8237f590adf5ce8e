#pragma once
// The standard printer stream: binary, unbuffered, formatted output only. Every byte
// reaches the printer port unchanged (0, 10, 13, 26 and 27 included); write failures
// are not reported.

namespace pc {

enum class Stream { printer };
inline constexpr Stream stdprn = Stream::printer;

int fprintf(Stream stream, const char* format, ...) noexcept __attribute__((format(printf, 2, 3)));

}  // namespace pc
