#pragma once
// Doubles to and from decimal text in the C locale's form, whatever the locale says. The
// standard library's floating-point to_chars and from_chars do exactly that. The C++
// library of the WebAssembly build lacks them; there nothing ever sets a locale, so the
// C library's own conversions give the same text and the same values. Header only, with
// nothing of ours below it, for every library that reads or writes numbers.
#include <charconv>
#include <system_error>
#include <version>

#if !defined(__cpp_lib_to_chars)
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#endif

namespace host {

inline std::to_chars_result double_to_chars(char* first, char* last, double value, std::chars_format style,
                                            int precision) noexcept {
#if defined(__cpp_lib_to_chars)
    return std::to_chars(first, last, value, style, precision);
#else
    const char* format = style == std::chars_format::fixed ? "%.*f" : "%.*e";
    if (style == std::chars_format::general) format = "%.*g";
    const int length = std::snprintf(first, static_cast<std::size_t>(last - first), format, precision, value);
    if (length < 0 || length >= last - first) return {last, std::errc::value_too_large};
    return {first + length, std::errc{}};
#endif
}

// A decimal number in general form; out of range leaves value as it was, as from_chars does.
inline std::from_chars_result double_from_chars(const char* first, const char* last, double& value) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value, std::chars_format::general);
#else
    const std::string text(first, last);
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(text.c_str(), &end);
    const char* const stop = first + (end - text.c_str());
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
    value = parsed;
    return {stop, std::errc{}};
#endif
}

}  // namespace host
