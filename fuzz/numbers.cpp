// The program's number reading and writing against the C library in the C locale:
// pc::atof against strtod on the part of the text it reads, pc::gcvt against "%.*g", and
// the printf engine against snprintf, one directive at a time with an argument of the
// type it names. For %#g the C library is not the oracle: glibc 2.36 drops the zeros the
// '#' keeps where rounding carries into a new exponent (%#.3g of 999.5 is "1.e+03", the
// C standard's is "1.00e+03"), so that case is checked against %e and %f by the standard's
// own rule.
#include <fuzzer/FuzzedDataProvider.h>

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_check.h"
#include "platform/internal/format.h"
#include "platform/runtime.h"

namespace {

// The blanks of isspace in the C locale: space, and the run from tab to carriage return (9 to 13).
// Comparing the char itself also avoids passing isspace a negative value, which it does not allow.
bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// What pc::atof reads: blanks, a sign, digits with at most one point, an exponent.
std::string number_part(const std::string& text) {
    // Walks the text once and keeps what strtod may see, since strtod by itself would also take
    // "inf", "nan" and hexadecimal: "inf" gives "0" here, and "0x10" gives "0" because the scan
    // stops at the x. "  -1.5e+x" gives "-1.5".
    std::size_t i = 0;
    while (i < text.size() && is_blank(text[i])) ++i;
    std::size_t start = i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    // Set by digits on either side of the point, so ".5" and "5." are numbers and a lone "." is
    // not.
    bool digits = false;
    while (i < text.size() && is_digit(text[i])) ++i, digits = true;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && is_digit(text[i])) ++i, digits = true;
    }
    // Without a digit the sign is dropped as well: "-" must read as plus zero, and same() tells
    // the two zeros apart.
    if (!digits) return "0";
    std::size_t end = i;
    // The exponent counts only when a digit follows it; otherwise the end stays before the e, so
    // "2e+" reads as "2".
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '-' || text[j] == '+')) ++j;
        if (j < text.size() && is_digit(text[j])) {
            while (j < text.size() && is_digit(text[j])) ++j;
            end = j;
        }
    }
    return text.substr(start, end - start);
}

// Bits are compared, so 0.0 and -0.0 differ and no rounding slack is allowed. NaNs count as equal
// whatever their sign and payload.
bool same(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

void check_atof(const std::string& text) {
    const double ours = pc::atof(text.c_str());
    const std::string part = number_part(text);
    // strtod sets errno on a range error but never clears it. Overflow gives ERANGE too, with an
    // infinite result, so the size test below is what limits the leeway to underflow.
    errno = 0;
    double expected = std::strtod(part.c_str(), nullptr);
    // Where strtod underflows (a subnormal or zero, with ERANGE), zero is right too.
    const bool underflow = errno == ERANGE && std::fabs(expected) < 1e-300;
    // A zero accepted for an underflow must still carry the sign: "-1e-400" may give -0.0 but not
    // 0.0.
    if (!same(ours, expected) && !(underflow && same(ours, std::copysign(0.0, expected)))) {
        std::fprintf(stderr, "atof(\"%s\") = %.17g, strtod(\"%s\") = %.17g\n", text.c_str(), ours,
                     part.c_str(), expected);
        std::abort();
    }
}

// Compares by length, not up to the first NUL, because %c may write a zero byte in the middle. A
// negative length is snprintf's error return and fails at once.
void expect_same(const std::string& ours, const char* format, const char* expected, int expected_length) {
    if (expected_length < 0 || ours != std::string(expected, static_cast<std::size_t>(expected_length))) {
        std::fprintf(stderr, "format \"%s\": ours \"%s\" (%zu bytes), the C library's \"%.*s\" (%d)\n",
                     format, ours.c_str(), ours.size(), expected_length, expected, expected_length);
        std::abort();
    }
}

// One directive: flags, width, precision, a length and a conversion, as the engine lists
// them, with only the combinations the C standard defines.
void check_directive(FuzzedDataProvider& input) {
    const char conversion =
        input.PickValueInArray({'d', 'i', 'u', 'o', 'x', 'X', 'c', 's', 'f', 'F', 'e', 'E', 'g', 'G', '%'});
    const bool integer = std::strchr("diuoxX", conversion) != nullptr;
    const bool floating = std::strchr("fFeEgG", conversion) != nullptr;
    // The angle brackets show where padding begins and ends, and that text around the directive is
    // copied.
    std::string format = "<%";
    std::string flags;
    // Each flag appears at most once and in this order. Its bool is consumed before the checks, so
    // a flag that does not suit the conversion still uses up input.
    for (const char flag : {'-', '+', ' ', '0', '#'}) {
        if (!input.ConsumeBool()) continue;
        if (flag == '#' && !(floating || conversion == 'o' || conversion == 'x' || conversion == 'X'))
            continue;
        if (flag == '0' && !(integer || floating)) continue;
        if ((flag == '+' || flag == ' ') && !(floating || conversion == 'd' || conversion == 'i')) continue;
        format += flag;
        flags += flag;
    }
    // A percent sign takes no flags, width or precision, so whatever the loop added is thrown
    // away.
    if (conversion == '%') format = "<%";
    const bool star_width = conversion != '%' && input.ConsumeBool() && input.ConsumeBool();
    // A negative width is passed only through a star, where printf reads it as the '-' flag and
    // the width without its sign. Written into the format it goes in as its absolute value.
    const int width = input.ConsumeIntegralInRange(-60, 60);
    bool literal_width = false;
    if (conversion != '%') {
        if (star_width)
            format += '*';
        else if ((literal_width = input.ConsumeBool()))
            format += std::to_string(std::abs(width));
    }
    const bool has_precision = conversion != '%' && conversion != 'c' && input.ConsumeBool();
    const bool star_precision = has_precision && input.ConsumeBool();
    // A negative precision, too, is passed only through a star, and there it counts as no
    // precision given.
    const int precision = input.ConsumeIntegralInRange(-5, 60);
    if (has_precision) format += star_precision ? ".*" : "." + std::to_string(std::abs(precision));
    std::string length;
    if (integer) length = input.PickValueInArray({"", "hh", "h", "l", "ll", "j", "z", "t"});
    if (floating && input.ConsumeBool()) length = "L";
    format += length;
    format += conversion;
    format += '>';

    // Room for the longest result: the largest double under %f has 309 digits before the point,
    // and at most 60 decimals follow.
    char expected[4096];
    int expected_length = 0;
    // BOTH is a macro because the value's type differs from call to call and must reach both
    // variadic calls unchanged. Each star takes an int ahead of the value, width before precision,
    // hence its four cases.
    std::string ours;
    // The same arguments to both, in both orders of the stars.
#define BOTH(...)                                                                                           \
    do {                                                                                                    \
        if (star_width && star_precision) {                                                                 \
            expected_length =                                                                               \
                std::snprintf(expected, sizeof expected, format.c_str(), width, precision, __VA_ARGS__);    \
            ours = vpc::internal::format(format.c_str(), width, precision, __VA_ARGS__);                    \
        } else if (star_width) {                                                                            \
            expected_length = std::snprintf(expected, sizeof expected, format.c_str(), width, __VA_ARGS__); \
            ours = vpc::internal::format(format.c_str(), width, __VA_ARGS__);                               \
        } else if (star_precision) {                                                                        \
            expected_length =                                                                               \
                std::snprintf(expected, sizeof expected, format.c_str(), precision, __VA_ARGS__);           \
            ours = vpc::internal::format(format.c_str(), precision, __VA_ARGS__);                           \
        } else {                                                                                            \
            expected_length = std::snprintf(expected, sizeof expected, format.c_str(), __VA_ARGS__);        \
            ours = vpc::internal::format(format.c_str(), __VA_ARGS__);                                      \
        }                                                                                                   \
    } while (false)

    const auto value = input.ConsumeIntegral<std::int64_t>();
    const bool is_signed = conversion == 'd' || conversion == 'i';
    if (conversion == '%') {
        // With no argument to pass, BOTH cannot be used: it puts a comma before its arguments.
        expected_length = std::snprintf(expected, sizeof expected, "%s", "<%>");
        ours = vpc::internal::format("<%%>");
    } else if (integer && is_signed) {
        // Variadic calls promote char and short to int, so hh and h get an int and the engine has
        // to narrow it: 300 under %hhd prints 44.
        if (length.empty() || length == "hh" || length == "h")
            BOTH(static_cast<int>(value));
        else if (length == "l")
            BOTH(static_cast<long>(value));
        else if (length == "ll")
            BOTH(static_cast<long long>(value));
        else if (length == "j")
            BOTH(static_cast<std::intmax_t>(value));
        else if (length == "z")
            BOTH(static_cast<std::ptrdiff_t>(value));
        else
            BOTH(static_cast<std::ptrdiff_t>(value));
    } else if (integer) {
        if (length.empty() || length == "hh" || length == "h")
            BOTH(static_cast<unsigned>(value));
        else if (length == "l")
            BOTH(static_cast<unsigned long>(value));
        else if (length == "ll")
            BOTH(static_cast<unsigned long long>(value));
        else if (length == "j")
            BOTH(static_cast<std::uintmax_t>(value));
        else if (length == "z")
            BOTH(static_cast<std::size_t>(value));
        else
            BOTH(static_cast<std::size_t>(value));
    } else if (conversion == 'c') {
        // Covers 0 to 255, the zero byte included.
        BOTH(static_cast<int>(value & 0xFF));
    } else if (conversion == 's') {
        const std::string text = input.ConsumeRandomLengthString(40);
        BOTH(text.c_str());
    } else {
        double number = 0;
        const auto bits = static_cast<std::uint64_t>(value);
        // The other branch stays between -1999.999 and 1999.999 in steps of a thousandth: 999500
        // becomes 999.5.
        if (input.ConsumeBool())
            std::memcpy(&number, &bits, sizeof number);  // any double: NaN, infinities, subnormals
        else
            number = static_cast<double>(value % 2000000) / 1000.0;  // numbers the program shows
        // Widening a double to long double is exact, so the digits expected do not change.
        if (length == "L")
            BOTH(static_cast<long double>(number));
        else
            BOTH(number);
        const bool alternate_g =
            (conversion == 'g' || conversion == 'G') && flags.find('#') != std::string::npos;
        // Infinities and NaN keep the result from BOTH; their text has no exponent for the strchr
        // below to find.
        if (alternate_g && std::isfinite(number)) {
            // The standard's P: 6 when the precision is absent or negative, and 1 when it is 0.
            int digits = !has_precision   ? 6
                         : star_precision ? (precision < 0 ? 6 : precision)
                                          : std::abs(precision);
            if (digits == 0) digits = 1;
            char scientific[128];
            // The exponent is taken after rounding to P digits, which decides the style. For
            // 999.5, P = 4 gives 9.995e+02, so exponent 2 and %f with 4 - 1 - 2 = 1 decimal; P = 3
            // rounds up to 1.00e+03, and exponent 3 is no longer below P, so %e with 2 decimals.
            std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, number);
            const int exponent = std::atoi(std::strchr(scientific, 'e') + 1);
            const bool fixed = exponent >= -4 && exponent < digits;
            const bool upper = conversion == 'G';
            std::string rule = "<%" + flags;
            if (star_width && width < 0) rule += '-';
            // A star width of 0 is left out, since a written 0 would be read as the zero flag. A
            // literal 0 stands in the tested format as well, so both read it alike.
            if (literal_width || (star_width && width != 0)) rule += std::to_string(std::abs(width));
            rule += "." + std::to_string(fixed ? digits - 1 - exponent : digits - 1);
            rule += fixed ? (upper ? 'F' : 'f') : (upper ? 'E' : 'e');
            rule += '>';
            expected_length = std::snprintf(expected, sizeof expected, rule.c_str(), number);
        }
    }
#undef BOTH
    expect_same(ours, format.c_str(), expected, expected_length);
}

void check_gcvt(FuzzedDataProvider& input) {
    const int digits = input.ConsumeIntegralInRange(1, 17);
    const auto bits = input.ConsumeIntegral<std::uint64_t>();
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    if (std::isnan(value)) return;  // the sign of a NaN's text differs among libraries
    // At 17 digits the longest text has 24 characters: sign, digit, point, 16 decimals and an
    // exponent such as e-308.
    char ours[32];
    char expected[64];
    pc::gcvt(value, digits, ours);
    std::snprintf(expected, sizeof expected, "%.*g", digits, value);
    if (std::strcmp(ours, expected) != 0) {
        std::fprintf(stderr, "gcvt(%a, %d) = \"%s\", %%.*g gives \"%s\"\n", value, digits, ours, expected);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    switch (input.ConsumeIntegralInRange(0, 2)) {
        // Going through c_str cuts the text at its first NUL, so number_part sees just what
        // pc::atof sees.
        case 0: check_atof(input.ConsumeRemainingBytesAsString().c_str()); break;
        case 1: check_gcvt(input); break;
        // One input holds many directives. The loop ends because picking the conversion consumes a
        // byte each time; once the data runs out midway, the provider hands back the low end of
        // each range.
        default:
            while (input.remaining_bytes() > 0) check_directive(input);
            break;
    }
    return 0;
}
