#include "platform/runtime.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstring>

#include "host/float_chars.h"
#include "platform/internal/format.h"
#include "platform/machine.h"

namespace pc {

namespace {

bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// The longest number is measured first and converted with from_chars, which reads "."
// whatever the locale says and takes neither blanks nor a "+".
double atof(const char* text) noexcept {
    const char* p = text;
    while (is_blank(*p)) ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;

    const char* const start = p;
    int integer_digits = 0;  // before the point, leading zeros included
    int leading_zeros = 0;   // of the whole mantissa, to tell overflow from underflow
    bool significant = false;
    bool any_digit = false;
    for (; is_digit(*p); ++p, ++integer_digits) {
        any_digit = true;
        if (*p != '0') significant = true;
        if (!significant) ++leading_zeros;
    }
    if (*p == '.') {
        ++p;
        for (; is_digit(*p); ++p) {
            any_digit = true;
            if (*p != '0') significant = true;
            if (!significant) ++leading_zeros;
        }
    }
    if (!any_digit) return 0.0;

    long exponent = 0;
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        const bool exponent_negative = *q == '-';
        if (*q == '-' || *q == '+') ++q;
        if (is_digit(*q)) {
            for (; is_digit(*q); ++q)
                if (exponent < 100000) exponent = exponent * 10 + (*q - '0');
            if (exponent_negative) exponent = -exponent;
            p = q;
        }
    }

    double value = 0.0;
    const auto result = host::double_from_chars(start, p, value);
    if (result.ec == std::errc::result_out_of_range) {
        // Where the first significant digit stands decides: far left is an overflow,
        // far right an underflow.
        const long magnitude = integer_digits - leading_zeros + exponent;
        value = magnitude > 0 ? HUGE_VAL : 0.0;
    }
    return negative ? -value : value;
}

char* gcvt(double value, int digits, char* buffer) noexcept {
    const std::string text = vpc::internal::format("%.*g", digits, value);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return buffer;
}

int printf(const char* format, ...) noexcept {
    std::va_list arguments;
    va_start(arguments, format);
    const std::string text = vpc::internal::vformat(format, arguments);
    va_end(arguments);
    vpc::this_machine().console().tty_write(text);
    return static_cast<int>(text.size());
}

void exit(int status) noexcept { vpc::this_machine().exit(status); }

}  // namespace pc
