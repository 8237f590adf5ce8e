#pragma once
// Small helpers every front end needs for its own output: whole writes to a descriptor
// and numbers written the same in every locale.
#include <charconv>
#include <string>
#include <string_view>

namespace host {

// Writes everything, retrying after signals and short writes; false once the descriptor
// refuses (a hung-up terminal, a closed pipe). Safe in a signal handler.
bool write_all(int fd, std::string_view bytes) noexcept;

// Decimal digits, whatever the locale.
inline void append_number(std::string& out, long long value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

}  // namespace host
