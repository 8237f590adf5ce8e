/*
 * Compares the text that vformat builds with what printf prescribes for the same format and
 * arguments. The cases pass through f or raw, which turn a variable argument list into the va_list
 * that vformat takes, and check() then compares the finished strings. Results are std::string
 * throughout, so zero bytes inside them count. The last test also covers atof and gcvt, and
 * switches the locale of the whole process for as long as it collects its results.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <limits>
#include <string>

#include "platform/internal/format.h"
#include "platform/runtime.h"

namespace platform_test {
namespace {

using namespace std::string_literals;

// The attribute lets the compiler check the arguments against the format, which is argument 1,
// with the values from argument 2 on. It stands on a declaration of its own because GCC does not
// take it after the parameters of a definition.
std::string f(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string f(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    // The result is kept in a string because va_end has to run before the function returns.
    std::string text = vpc::internal::vformat(format, arguments);
    va_end(arguments);
    return text;
}

// For directives the compiler rightly warns about: they must still come out as printf's.
std::string raw(const char* format, ...) {
    // The same steps as in f, but without the format attribute, so that a format such as "%w|" or
    // "%-05d|" compiles without a warning.
    std::va_list arguments;
    va_start(arguments, format);
    std::string text = vpc::internal::vformat(format, arguments);
    va_end(arguments);
    return text;
}

// The actual text is already formatted when the table is built, before check() runs; the name
// merely labels a failure.
struct Case {
    const char* name;
    std::string actual;
    std::string expected;
};

void check(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual, c.expected);
    }
}

TEST(Format, TheProgramsOwnFormats) {
    // A * takes the width from the arguments ahead of the value, and a negative one means
    // left-aligned: -6 with 2.0 gives "2.0" and three blanks. Expected texts with a zero byte need
    // the s suffix, or they would end at that byte.
    check({
        {"%-*.1f 5 690.0, exactly wide", f("%-*.1f", 5, 690.0), "690.0"},
        {"%-*.1f 6 1004.0", f("%-*.1f", 6, 1004.0), "1004.0"},
        {"%-*.1f 5 996.8", f("%-*.1f", 5, 996.8), "996.8"},
        {"%-*.1f 8 2.0, padded on the right", f("%-*.1f|", 8, 2.0), "2.0     |"},
        {"%*.1f, a negative width is the - flag", f("%*.1f|", -6, 2.0), "2.0   |"},
        {"%d 79", f("%d", 79), "79"},
        {"z-%i", f("z-%i", 5), "z-5"},
        {"%c 0 is a real 0 byte", f("[%c]", 0), "[\0]"s},
        {"%c 10", f("%c", 10), "\n"},
        {"%c 13", f("%c", 13), "\r"},
        {"%c 26", f("%c", 26), "\x1a"},
        {"%c 27", f("%c", 27), "\x1b"},
        {"%c 255", f("%c", 255), "\xff"},
        {"%c of -1 is byte 255", f("%c", -1), "\xff"},
        {"%c%c 0 0", f("%c%c", 0, 0), "\0\0"s},
    });
}

TEST(Format, Integers) {
    // The short types keep the low bits: 300 - 256 = 44 for %hhd and 65537 - 65536 = 1 for %hu. A
    // width counts the prefix, so %#08x of 255 is "0x" and six digits. For %#.3o the precision
    // already supplies the leading 0, and # adds none.
    check({
        {"%5d", f("%5d", 42), "   42"},
        {"%-5d", f("%-5d|", 42), "42   |"},
        {"%05d negative", f("%05d", -42), "-0042"},
        {"%+d", f("%+d", 5), "+5"},
        {"% d", f("% d", 5), " 5"},
        {"%+ d: + wins", raw("%+ d", 5), "+5"},
        {"%.3d", f("%.3d", 7), "007"},
        {"%.0d of 0 prints nothing", f("[%.0d]", 0), "[]"},
        {"%08.3d: a precision turns off 0", raw("%08.3d", 7), "     007"},
        {"%-05d: - turns off 0", raw("%-05d|", 7), "7    |"},
        {"%d INT_MIN", f("%d", INT_MIN), "-2147483648"},
        {"%lld LLONG_MIN", f("%lld", LLONG_MIN), "-9223372036854775808"},
        {"%ld", f("%ld", -5L), "-5"},
        {"%hhd wraps", f("%hhd", 300), "44"},
        {"%hu wraps", f("%hu", 65537), "1"},
        {"%zu", f("%zu", std::size_t{12}), "12"},
        {"%u of -1", f("%u", -1), "4294967295"},
        {"%x", f("%x", 255u), "ff"},
        {"%X", f("%X", 0xABCu), "ABC"},
        {"%#x", f("%#x", 255u), "0xff"},
        {"%#X", f("%#X", 255u), "0XFF"},
        {"%#x of 0 has no prefix", f("%#x", 0u), "0"},
        {"%#08x: zeros after the prefix", f("%#08x", 255u), "0x0000ff"},
        {"%o", f("%o", 8u), "10"},
        {"%#o", f("%#o", 8u), "010"},
        {"%#.3o: no second 0", f("%#.3o", 8u), "010"},
        {"%*d", f("%*d", 4, 1), "   1"},
        {"%.*d", f("%.*d", 3, 1), "001"},
        {"%.*d, a negative precision is none", f("%.*d", -3, 1), "1"},
    });
}

TEST(Format, Strings) {
    // There is no terminating zero, so the precision of 3 is what must stop the reading; looking
    // for the end of the string first would run past the array.
    const char unterminated[3] = {'a', 'b', 'c'};
    check({
        {"%s", f("%s", "abc"), "abc"},
        {"%5s", f("%5s", "abc"), "  abc"},
        {"%-5s", f("%-5s|", "abc"), "abc  |"},
        {"%.2s", f("%.2s", "abc"), "ab"},
        {"%.*s of an unterminated array", f("%.*s", 3, unterminated), "abc"},
        {"%%", f("100%%"), "100%"},
        {"an unknown directive is copied", raw("%w|"), "%w|"},
        {"a lone % at the end is copied", raw("50%"), "50%"},
    });
}

TEST(Format, Doubles) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Rounding works on the exact binary value: 2.675 is stored slightly below the tie and gives
    // 2.67, while 1.25 is exact and goes to the even 1.2. %g picks its style after rounding to six
    // digits: 999999.5 becomes 1000000, whose exponent 6 reaches the precision, so it prints
    // 1e+06. The 0 flag does not apply to infinities, which are padded with blanks.
    check({
        {"%f", f("%f", 3.14159), "3.141590"},
        {"%.2f of 2.675, which is below the tie", f("%.2f", 2.675), "2.67"},
        {"%.1f of the tie 1.25 rounds to even", f("%.1f", 1.25), "1.2"},
        {"%.0f 0.5", f("%.0f", 0.5), "0"},
        {"%.0f 1.5", f("%.0f", 1.5), "2"},
        {"%#.0f keeps the point", f("%#.0f", 3.0), "3."},
        {"%08.2f negative", f("%08.2f", -3.14159), "-0003.14"},
        {"%+.1f", f("%+.1f", 2.0), "+2.0"},
        {"% .1f", f("% .1f", 2.0), " 2.0"},
        {"%f of -0.0", f("%f", -0.0), "-0.000000"},
        {"%.3f 1e20", f("%.3f", 1e20), "100000000000000000000.000"},
        {"%.0f DBL_MAX has all its digits", f("%.0f", DBL_MAX).substr(0, 20), "17976931348623157081"},
        {"%F", f("%F", 1.5), "1.500000"},
        {"%e", f("%e", 12345.678), "1.234568e+04"},
        {"%E", f("%E", 0.000123), "1.230000E-04"},
        {"%.0e", f("%.0e", 15.0), "2e+01"},
        {"%#.0e", f("%#.0e", 15.0), "2.e+01"},
        {"%e 0", f("%e", 0.0), "0.000000e+00"},
        {"%e three exponent digits", f("%e", 1e-310), "1.000000e-310"},
        {"%g 100000", f("%g", 100000.0), "100000"},
        {"%g 1000000", f("%g", 1000000.0), "1e+06"},
        {"%g 0.0001", f("%g", 0.0001), "0.0001"},
        {"%g 0.00001", f("%g", 0.00001), "1e-05"},
        {"%g rounding up changes the style", f("%g", 999999.5), "1e+06"},
        {"%g 9.9999995", f("%g", 9.9999995), "10"},
        {"%g 0", f("%g", 0.0), "0"},
        {"%g -0", f("%g", -0.0), "-0"},
        {"%.10g 0.2", f("%.10g", 0.2), "0.2"},
        {"%.10g 1/3", f("%.10g", 1.0 / 3.0), "0.3333333333"},
        {"%.0g is %.1g", f("%.0g", 26.0), "3e+01"},
        {"%.3g", f("%.3g", 1234.0), "1.23e+03"},
        {"%#g keeps the zeros", f("%#g", 1.0), "1.00000"},
        {"%#.3g of 100", f("%#.3g", 100.0), "100."},
        {"%G", f("%G", 1e-10), "1E-10"},
        {"%10.3g", f("%10.3g|", 3.14159), "      3.14|"},
        {"%Lf", f("%Lf", 2.5L), "2.500000"},
        {"%f inf", f("%f", inf), "inf"},
        {"%5.1F -inf", f("%5.1F", -inf), " -INF"},
        {"%05f inf is padded with blanks", f("%05f", inf), "  inf"},
        {"%e nan", f("%e", nan), "nan"},
        {"%G nan", f("%G", nan), "NAN"},
    });
}

// A comma-decimal locale must change nothing the machine formats or reads.
TEST(Format, ACommaDecimalLocaleChangesNothing) {
    // A copy is needed, as the text setlocale returns may be overwritten by the next call to it.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "fr_FR"};
    const char* installed = nullptr;
    // A locale that is not installed gives null and changes nothing, so the loop goes on to the
    // next name and stops at the first one that takes effect.
    for (const char* name : names)
        if ((installed = std::setlocale(LC_ALL, name)) != nullptr) break;
    if (installed == nullptr) GTEST_SKIP() << "no comma-decimal locale installed";
    // With a point still in force the comparisons below would pass without proving anything.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");

    // All results are collected while the comma locale is in force and compared after it has been
    // put back, so the checks run in the earlier locale again.
    const std::string fixed = f("%-*.1f", 5, 690.0);
    const std::string general = f("%g|%e", 0.5, 0.5);
    const double read = pc::atof("0.5");
    char buffer[24];
    // gcvt writes into the caller's buffer; the string keeps its own copy for the comparison.
    const std::string gcvt_text = pc::gcvt(0.2, 10, buffer);
    std::setlocale(LC_ALL, before.c_str());

    EXPECT_EQ(fixed, "690.0");
    EXPECT_EQ(general, "0.5|5.000000e-01");
    EXPECT_EQ(read, 0.5);
    EXPECT_EQ(gcvt_text, "0.2");
}

}  // namespace
}  // namespace platform_test
