/*
 * Checks the spelling of a double in the ten characters of a form field. A table fixes the edge
 * cases by hand. After it, random values go both to field_spelling and to a slow search in exact
 * arithmetic that tries every number of decimals, and the two must agree. Each field is also read
 * back to show that the program gets the number the text says.
 */
#include <gtest/gtest.h>

#include <boost/multiprecision/cpp_int.hpp>
#include <charconv>
#include <cmath>
#include <random>

#include "frontends/common/field_spelling.h"

namespace {

using boost::multiprecision::cpp_int;
using boost::multiprecision::cpp_rational;
using frontends::common::field_spelling;
using frontends::common::field_value;

TEST(FieldSpelling, TheNearestNumberOfTenCharacters) {
    struct Case {
        const char* name;
        double value;
        std::optional<std::string> field;
    };
    // The rounding is done at the length that fits, and only then is the text shortened.
    // 9.9999999996 has room for eight decimals, rounds to 10.00000000 and ends as "10". The upper
    // limit works the same way: 9999999999.4 rounds down to ten digits, while 9999999999.5 would
    // need eleven.
    const Case cases[] = {
        {"savetxt's digits cut to nine decimals", 4.824343357716230803e-03, ".004824343"},
        {"a sign costs a decimal", -1.570398913, "-1.5703989"},
        {"short values stay short", 0.1, ".1"},
        {"whole numbers without a point", 12.0, "12"},
        {"a carry into the next decade", 9.9999999996, "10"},
        {"just below the carry", 9.999999994, "9.99999999"},
        {"the largest that fits", 9999999999.4, "9999999999"},
        {"the most negative that fits", -999999999.4, "-999999999"},
        {"tiny becomes 0", 4e-10, "0"},
        {"tiny but nearer the last decimal", 6e-10, ".000000001"},
        // "-.000000001" would be eleven characters; 0 is nearer than -.00000001.
        {"tiny negative becomes 0, not -0", -6e-10, "0"},
        {"negative zero", -0.0, "0"},
        {"too large", 9999999999.5, std::nullopt},
        {"too large, negative", -999999999.5, std::nullopt},
        {"infinity", HUGE_VAL, std::nullopt},
        {"NaN", std::nan(""), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(field_spelling(c.value), c.field);
    }
}

// The shortest text of m / 10^decimals, negated when negative, as a person types it.
std::string spelled(const cpp_int& m, int decimals, bool negative) {
    // For m = 5 and three decimals, "5" is filled up to "0005" and splits into whole "0" and
    // fraction "005", which gives ".005". The filling leaves at least one digit for the whole
    // part.
    std::string digits = m.str();
    if (digits.size() <= static_cast<std::size_t>(decimals))
        digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    std::string whole = digits.substr(0, digits.size() - static_cast<std::size_t>(decimals));
    std::string fraction = digits.substr(whole.size());
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (whole == "0" && !fraction.empty()) whole.clear();
    // Returns before the sign is added, so a negative value that comes down to nothing is "0" and
    // not "-0".
    if (whole == "0" && fraction.empty()) return "0";
    return (negative ? "-" : "") + whole + (fraction.empty() ? "" : "." + fraction);
}

// Every layout a field can hold (no decimals to nine), both neighbours of the value on
// each, compared exactly: the nearest, and of equals the shortest.
std::string brute_force_spelling(double value) {
    // A double is a binary fraction, which a rational holds exactly, so no distance below suffers
    // from rounding.
    const cpp_rational exact(value);
    const bool negative = value < 0;
    const cpp_rational magnitude = negative ? cpp_rational(-exact) : exact;
    // The search starts from 0, whose distance is the magnitude itself, so a value too small for
    // nine decimals keeps that answer.
    std::string best = "0";
    cpp_rational best_distance = magnitude;
    cpp_int scale = 1;
    for (int decimals = 0; decimals <= 9; ++decimals, scale *= 10) {
        const cpp_rational scaled = magnitude * scale;
        // Integer division cuts off the fraction, and as the magnitude is not negative this is the
        // neighbour below; adding 1 gives the one above.
        const cpp_int below =
            boost::multiprecision::numerator(scaled) / boost::multiprecision::denominator(scaled);
        for (const cpp_int& m : {below, cpp_int(below + 1)}) {
            const std::string text = spelled(m, decimals, negative);
            if (text.size() > 10) continue;
            const cpp_rational candidate(m, scale);
            const cpp_rational distance =
                candidate > magnitude ? candidate - magnitude : magnitude - candidate;
            if (distance < best_distance || (distance == best_distance && text.size() < best.size())) {
                best = text;
                best_distance = distance;
            }
        }
    }
    return best;
}

TEST(FieldSpelling, AgreesWithABruteForceSearchOverThirtyDecades) {
    // A fixed seed, so that a failure comes back on the next run.
    std::mt19937_64 random(20261225);
    // Drawing the exponent and not the value gives each decade an equal share; drawn directly,
    // nearly all values would be large.
    std::uniform_real_distribution<double> decade(-20.0, 10.0);
    std::uniform_int_distribution<int> sign(0, 1);
    int refused = 0;
    for (int i = 0; i < 20000; ++i) {
        const double value = (sign(random) != 0 ? -1.0 : 1.0) * std::pow(10.0, decade(random));
        SCOPED_TRACE(testing::Message() << std::hexfloat << value);
        const std::optional<std::string> field = field_spelling(value);
        if (!field) {
            // Refused only where even the nearest whole number needs eleven characters.
            ++refused;
            // -2000000000 is such a case: ten digits and a sign.
            EXPECT_GT(spelled(cpp_int(std::llround(std::fabs(value))), 0, value < 0).size(), 10u);
            continue;
        }
        ASSERT_EQ(*field, brute_force_spelling(value));
        EXPECT_LE(field->size(), 10u);
        // What the program reads back is the decimal value itself, to the nearest double.
        double nearest = 0.0;
        // Where the digits start. The sign is left out of the conversion and put back in the
        // comparison below.
        const std::size_t digits = (*field)[0] == '-' ? 1 : 0;
        std::from_chars(field->data() + digits, field->data() + field->size(), nearest);
        EXPECT_EQ(field_value(*field), digits == 1 ? -nearest : nearest);
    }
    EXPECT_GT(refused, 0);  // the range reaches past what fits
}

}  // namespace
