#include <gtest/gtest.h>

#include "frontends/common/coefficient_file.h"

namespace {

using frontends::common::Key;
using frontends::common::keys_of;
using frontends::common::parse_coefficients;

TEST(CoefficientFile, GoodFilesGiveTheFields) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::string> numerator;
        std::vector<std::string> denominator;
    };
    const Case cases[] = {
        {"blanks", "1 1\n1\n", {"1", "1"}, {"1"}},
        {"commas and blanks mixed", "0.5, -1.0,2\n1,-0.9\n", {"0.5", "-1.0", "2"}, {"1", "-0.9"}},
        {"comments, blank lines, CRLF",
         "# a comb\r\n\r\n1 0 0 1  # numerator\r\n  1\r\n",
         {"1", "0", "0", "1"},
         {"1"}},
        {"no newline at the end", "1\n1", {"1"}, {"1"}},
        {"eleven each, ten characters",
         "1 2 3 4 5 6 7 8 9 10 -123456.78\n.5 2. +3 4 5 6 7 8 9 10 11\n",
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "-123456.78"},
         {".5", "2.", "+3", "4", "5", "6", "7", "8", "9", "10", "11"}},
        {"a line of only a comment is no line", "1\n# none yet\n2\n", {"1"}, {"2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = parse_coefficients("f.txt", c.text);
        ASSERT_TRUE(result.coefficients) << result.error;
        EXPECT_EQ(result.coefficients->numerator, c.numerator);
        EXPECT_EQ(result.coefficients->denominator, c.denominator);
    }
}

TEST(CoefficientFile, BadFilesAreOneLineNamingTheFault) {
    struct Case {
        const char* name;
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"empty", "", "f.txt: no numerator line and no denominator line"},
        {"comments only", "# nothing\n\n", "f.txt: no numerator line and no denominator line"},
        {"no denominator", "1 1\n", "f.txt: no denominator line"},
        {"a third line", "1\n1\n1\n",
         "f.txt line 3: a third line of numbers: only the numerator and the denominator"},
        {"twelve numerator terms", "1 1 1 1 1 1 1 1 1 1 1 1\n1\n",
         "f.txt line 1: more than eleven numbers for the numerator"},
        {"twelve denominator terms", "1\n1 1 1 1 1 1 1 1 1 1 1 1\n",
         "f.txt line 2: more than eleven numbers for the denominator"},
        {"eleven characters", "1 0.123456789\n1\n",
         "f.txt line 1: '0.123456789' does not fit a field: more than ten characters"},
        {"a second point", "1\n1.2.3\n", "f.txt line 2: '1.2.3' does not fit a field: a second point"},
        {"an exponent", "1e-3\n1\n",
         "f.txt line 1: '1e-3' does not fit a field: not a number the form takes (digits, one point, a sign "
         "first)"},
        {"a sign inside", "1\n2-1\n",
         "f.txt line 2: '2-1' does not fit a field: not a number the form takes (digits, one point, a sign "
         "first)"},
        {"a sign alone", "-\n1\n", "f.txt line 1: '-' does not fit a field: no digit"},
        // Beyond ASCII the line shows '?' for each byte, never the raw bytes.
        {"a UTF-8 minus sign",
         "\xe2\x88\x92"
         "1\n1\n",
         "f.txt line 1: '???1' does not fit a field: not a number the form takes (digits, one point, a sign "
         "first)"},
        {"a semicolon as the separator", "1;2\n1\n",
         "f.txt line 1: '1;2' does not fit a field: not a number the form takes (digits, one point, a sign "
         "first)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = parse_coefficients("f.txt", c.text);
        EXPECT_FALSE(result.coefficients);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.error.find('\n'), std::string::npos);
    }
}

TEST(CoefficientFile, TypedFromTheFormsStartAsAPersonWould) {
    const auto result = parse_coefficients("f.txt", "1 -.5\n2\n");
    ASSERT_TRUE(result.coefficients);
    const std::vector<Key> expected = {{'1'}, {0, 80}, {'-'}, {'.'}, {'5'}, {9}, {'2'}};
    EXPECT_EQ(keys_of(*result.coefficients), expected);
}

}  // namespace
