/*
 * Expands a printf-style format string into a std::string. vformat copies ordinary characters
 * through and hands a directive to parse_spec, which turns the text after '%' into a Spec. The
 * conversion letter then decides which argument type is fetched and which put_ function renders
 * it, and those end in pad, which joins sign or prefix, fill and body. The argument list is shared
 * state consumed in order: parse_spec takes the values for '*' first, and the value to print must
 * be fetched after it, with exactly the type the caller passed.
 */
#include "platform/internal/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "host/float_chars.h"

namespace vpc::internal {

namespace {

// Wider than any field a screen or a printout needs, and small enough that a stray
// "%.*f" cannot ask for gigabytes.
constexpr int field_limit = 4096;

// For integer conversions L reads the same type as ll; for floating ones it selects long double.
enum class Length { none, hh, h, l, ll, j, z, t, L };

// One parsed directive. width is not negative once parse_spec is done, which pad relies on when it
// casts it to an unsigned size.
struct Spec {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool zero = false;
    bool alternate = false;
    int width = 0;
    int precision = -1;  // -1: none given
    Length length = Length::none;
    char conversion = 0;
};

// Helpers take the argument list by reference through this wrapper: a bare va_list may
// be an array type, which cannot be passed on and used again portably.
struct Arguments {
    std::va_list list;
};

char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Width is a minimum, so longer text is not cut. Zeros go between prefix and body, while spaces go
// outside both: -42 in width 6 becomes "-00042" or "   -42". Left adjustment is tested first and
// so beats zero fill.
void pad(std::string& out, const Spec& spec, std::string_view prefix, std::string_view body, bool zero_fill) {
    const std::size_t length = prefix.size() + body.size();
    const std::size_t width = static_cast<std::size_t>(spec.width);
    const std::size_t fill = width > length ? width - length : 0;
    if (spec.left) {
        out += prefix;
        out += body;
        out.append(fill, ' ');
    } else if (zero_fill) {
        out += prefix;
        out.append(fill, '0');
        out += body;
    } else {
        out.append(fill, ' ');
        out += prefix;
        out += body;
    }
}

// A minus beats '+', and '+' beats a space. The views point at string literals, so they stay valid
// after the return.
std::string_view sign_of(const Spec& spec, bool negative) {
    if (negative) return "-";
    if (spec.plus) return "+";
    if (spec.space) return " ";
    return "";
}

// Takes the sign apart from the magnitude, so that the most negative value needs no special case
// here.
void put_integer(std::string& out, const Spec& spec, std::uintmax_t magnitude, bool negative) {
    const char conversion = spec.conversion;
    const bool hex = conversion == 'x' || conversion == 'X' || conversion == 'p';
    const int base = conversion == 'o' ? 8 : hex ? 16 : 10;

    std::string body;
    // Zero with an explicit precision of 0 has no digits at all; the sign and the width still
    // apply to the empty body.
    if (!(spec.precision == 0 && magnitude == 0)) {
        char buffer[80];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, base);
        body.assign(buffer, result.ptr);
    }
    if (conversion == 'X')
        for (char& c : body) c = upper_ascii(c);
    // Precision is a minimum digit count: "%.5d" of 42 gives "00042". The size is cast to int so
    // that the -1 for "none given" compares as negative instead of as a huge unsigned number.
    if (spec.precision > static_cast<int>(body.size()))
        body.insert(0, static_cast<std::size_t>(spec.precision) - body.size(), '0');
    // Runs after the precision zeros so that they can serve as the leading 0: "%#.3o" of 8 is
    // already "010" and gets no more. An empty body becomes "0".
    if (conversion == 'o' && spec.alternate && (body.empty() || body[0] != '0')) body.insert(0, 1, '0');

    // Sign flags count for d and i alone. p has its 0x even for a null pointer, whereas '#' adds
    // none to a zero.
    std::string_view prefix;
    if (conversion == 'd' || conversion == 'i')
        prefix = sign_of(spec, negative);
    else if (conversion == 'p' || (spec.alternate && magnitude != 0 && conversion == 'x'))
        prefix = "0x";
    else if (spec.alternate && magnitude != 0 && conversion == 'X')
        prefix = "0X";
    // An explicit precision switches the 0 flag off: "%08.3d" of 5 is "005" after five spaces.
    pad(out, spec, prefix, body, spec.zero && !spec.left && spec.precision < 0);
}

std::string chars(double value, std::chars_format style, int precision) {
    // Room for the 309 integer digits of the largest double, the point and the precision.
    std::string text(static_cast<std::size_t>(precision) + 330, '\0');
    const auto result =
        host::double_to_chars(text.data(), text.data() + text.size(), value, style, precision);
    text.resize(static_cast<std::size_t>(result.ptr - text.data()));
    return text;
}

// Reads the number after the 'e', as in "1.5e+07". from_chars accepts a minus but not a plus, so
// the plus is stepped over first.
int exponent_of(std::string_view scientific) {
    std::size_t at = scientific.find('e') + 1;
    if (at < scientific.size() && scientific[at] == '+') ++at;
    int exponent = 0;
    std::from_chars(scientific.data() + at, scientific.data() + scientific.size(), exponent);
    return exponent;
}

// Sets the exponent aside, trims the fraction and puts the exponent back: "1.50000e+01" becomes
// "1.5e+01". Without a point nothing is trimmed, so "100" keeps its zeros; with one, the loop
// stops at the point at the latest.
void strip_trailing_zeros(std::string& text) {
    const std::size_t e = text.find('e');
    std::string exponent = e == std::string::npos ? std::string{} : text.substr(e);
    text.resize(e == std::string::npos ? text.size() : e);
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    text += exponent;
}

void put_float(std::string& out, const Spec& spec, double value) {
    const char conversion = spec.conversion;
    const bool upper = conversion == 'F' || conversion == 'E' || conversion == 'G';
    // signbit also sees the sign of negative zero, which a comparison with 0 would miss, so -0.0
    // prints as "-0.000000".
    const bool negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    const bool finite = std::isfinite(magnitude);

    std::string body;
    if (!finite) {
        body = std::isnan(magnitude) ? "nan" : "inf";
    } else {
        int precision = spec.precision < 0 ? 6 : spec.precision;
        if (conversion == 'f' || conversion == 'F') {
            body = chars(magnitude, std::chars_format::fixed, precision);
        } else if (conversion == 'e' || conversion == 'E') {
            body = chars(magnitude, std::chars_format::scientific, precision);
        } else {
            // %g picks its style by the exponent that %e would print at this precision,
            // rounding included (9.9999995 at 6 digits is 1.00000e+01).
            if (precision == 0) precision = 1;
            // For g the precision counts significant digits, and one of them stands before the
            // point. With 1234.5 at the default 6, the first pass gives exponent 3, so fixed style
            // gets 6 - 1 - 3 = 2 decimals, "1234.50", and stripping leaves "1234.5".
            body = chars(magnitude, std::chars_format::scientific, precision - 1);
            const int exponent = exponent_of(body);
            if (exponent >= -4 && exponent < precision)
                body = chars(magnitude, std::chars_format::fixed, precision - 1 - exponent);
            if (!spec.alternate) strip_trailing_zeros(body);
        }
        // '#' demands a point even with no decimals after it, placed before any exponent: "3." or
        // "3.e+00".
        if (spec.alternate && body.find('.') == std::string::npos) {
            const std::size_t e = body.find('e');
            body.insert(e == std::string::npos ? body.size() : e, 1, '.');
        }
    }
    if (upper)
        for (char& c : body) c = upper_ascii(c);
    // Infinities and NaNs are filled with spaces even under the 0 flag.
    pad(out, spec, sign_of(spec, negative), body, finite && spec.zero && !spec.left);
}

void put_string(std::string& out, const Spec& spec, const char* text) {
    if (text == nullptr) text = "(null)";
    std::size_t length = 0;
    // With a precision the text need not be terminated: read no further than it.
    while ((spec.precision < 0 || length < static_cast<std::size_t>(spec.precision)) && text[length] != '\0')
        ++length;
    pad(out, spec, "", std::string_view(text, length), false);
}

// Types narrower than int are promoted when passed through "...", so hh and h must be fetched as
// int and then cut back to their own width.
std::intmax_t signed_argument(Arguments& arguments, Length length) {
    switch (length) {
        case Length::hh: return static_cast<signed char>(va_arg(arguments.list, int));
        case Length::h: return static_cast<short>(va_arg(arguments.list, int));
        case Length::l: return va_arg(arguments.list, long);
        case Length::ll:
        case Length::L: return va_arg(arguments.list, long long);
        case Length::j: return va_arg(arguments.list, std::intmax_t);
        case Length::z: return va_arg(arguments.list, std::make_signed_t<std::size_t>);
        case Length::t: return va_arg(arguments.list, std::ptrdiff_t);
        case Length::none: break;
    }
    return va_arg(arguments.list, int);
}

// Unsigned twin of signed_argument; the narrowing wraps, so 300 under hh becomes 44.
std::uintmax_t unsigned_argument(Arguments& arguments, Length length) {
    switch (length) {
        case Length::hh: return static_cast<unsigned char>(va_arg(arguments.list, unsigned));
        case Length::h: return static_cast<unsigned short>(va_arg(arguments.list, unsigned));
        case Length::l: return va_arg(arguments.list, unsigned long);
        case Length::ll:
        case Length::L: return va_arg(arguments.list, unsigned long long);
        case Length::j: return va_arg(arguments.list, std::uintmax_t);
        case Length::z: return va_arg(arguments.list, std::size_t);
        case Length::t: return va_arg(arguments.list, std::make_unsigned_t<std::ptrdiff_t>);
        case Length::none: break;
    }
    return va_arg(arguments.list, unsigned);
}

// Clamping after each digit keeps the next multiplication far from overflow while the remaining
// digits are still consumed. No digits gives 0, so "%.f" means precision 0.
int bounded_number(const char*& p) {
    int value = 0;
    while (is_digit(*p)) {
        value = value * 10 + (*p - '0');
        if (value > field_limit) value = field_limit;
        ++p;
    }
    return value;
}

// Reads one directive after its '%'; leaves p past it.
Spec parse_spec(const char*& p, Arguments& arguments) {
    Spec spec;
    for (;; ++p) {
        if (*p == '-')
            spec.left = true;
        else if (*p == '+')
            spec.plus = true;
        else if (*p == ' ')
            spec.space = true;
        else if (*p == '0')
            spec.zero = true;
        else if (*p == '#')
            spec.alternate = true;
        else
            break;
    }
    if (*p == '*') {
        ++p;
        // A negative width from '*' means left adjustment with its absolute value: -8 acts like
        // "-8" in the text. A long holds it so that, where long is wider than int, even the lowest
        // int can be negated.
        const long width = va_arg(arguments.list, int);
        if (width < 0) spec.left = true;
        spec.width = static_cast<int>(std::min<long>(width < 0 ? -width : width, field_limit));
    } else {
        spec.width = bounded_number(p);
    }
    if (*p == '.') {
        ++p;
        if (*p == '*') {
            ++p;
            const int precision = va_arg(arguments.list, int);
            spec.precision = precision < 0 ? -1 : std::min(precision, field_limit);
        } else {
            spec.precision = bounded_number(p);
        }
    }
    switch (*p) {
        case 'h':
            ++p;
            spec.length = Length::h;
            if (*p == 'h') ++p, spec.length = Length::hh;
            break;
        case 'l':
            ++p;
            spec.length = Length::l;
            if (*p == 'l') ++p, spec.length = Length::ll;
            break;
        case 'j': ++p, spec.length = Length::j; break;
        case 'z': ++p, spec.length = Length::z; break;
        case 't': ++p, spec.length = Length::t; break;
        case 'L': ++p, spec.length = Length::L; break;
        default: break;
    }
    // If the format ends inside a directive, p stays on the terminator so that vformat's loop
    // stops there instead of running past it.
    spec.conversion = *p;
    if (*p != '\0') ++p;
    return spec;
}

}  // namespace

// Works on a copy of the list, so the caller's own is not advanced and stays the caller's to end.
// Being noexcept, a failed allocation terminates the program.
std::string vformat(const char* format, std::va_list list) noexcept {
    Arguments arguments;
    va_copy(arguments.list, list);
    std::string out;
    const char* p = format;
    while (*p != '\0') {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        // Remembers where the '%' stood, so that an unknown directive can be copied out whole.
        const char* directive = p++;
        const Spec spec = parse_spec(p, arguments);
        switch (spec.conversion) {
            case 'd':
            case 'i': {
                const std::intmax_t value = signed_argument(arguments, spec.length);
                // Negated in unsigned arithmetic, where the most negative value has a magnitude.
                const auto bits = static_cast<std::uintmax_t>(value);
                const std::uintmax_t magnitude = value < 0 ? std::uintmax_t{0} - bits : bits;
                put_integer(out, spec, magnitude, value < 0);
                break;
            }
            case 'u':
            case 'o':
            case 'x':
            case 'X': put_integer(out, spec, unsigned_argument(arguments, spec.length), false); break;
            case 'p':
                put_integer(out, spec, reinterpret_cast<std::uintptr_t>(va_arg(arguments.list, void*)),
                            false);
                break;
            case 'c': {
                // The view has an explicit length of 1, which lets a 0 byte through as a
                // character.
                const char c = static_cast<char>(static_cast<unsigned char>(va_arg(arguments.list, int)));
                pad(out, spec, "", std::string_view(&c, 1), false);
                break;
            }
            case 's': put_string(out, spec, va_arg(arguments.list, const char*)); break;
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G': {
                // A long double must be fetched as one, but is then printed with a double's
                // precision.
                const double value = spec.length == Length::L
                                         ? static_cast<double>(va_arg(arguments.list, long double))
                                         : va_arg(arguments.list, double);
                put_float(out, spec, value);
                break;
            }
            case '%': out += '%'; break;
            // The pointer is still taken, or the following directives would read the wrong
            // arguments.
            case 'n': va_arg(arguments.list, void*); break;  // counts are not reported back
            default: out.append(directive, p); break;
        }
    }
    va_end(arguments.list);
    return out;
}

std::string format(const char* format, ...) noexcept {
    std::va_list list;
    va_start(list, format);
    std::string text = vformat(format, list);
    va_end(list);
    return text;
}

}  // namespace vpc::internal
