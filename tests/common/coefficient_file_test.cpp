/*
 * Checks how the text of a coefficient file becomes a numerator and a denominator, each a column
 * of fields of at most ten characters. The tests hand text straight to parse_coefficients and look
 * at two sides of each result: the field as it will be typed and the value the file gave. Helpers
 * turn a column into texts, into the file's values, or into the values read back from the texts,
 * the last two padded to eleven so that columns of different length compare. Bad text must give an
 * error and no coefficients, and the last test follows good ones on into the keys that type them.
 */
#include <gtest/gtest.h>

#include "frontends/common/coefficient_file.h"
#include "frontends/common/field_spelling.h"

namespace {

using frontends::common::Coefficient;
using frontends::common::field_value;
using frontends::common::Key;
using frontends::common::keys_of;
using frontends::common::parse_coefficients;

// The texts as they will be typed, not padded, so a test also sees how many fields a column has.
std::vector<std::string> fields(const std::vector<Coefficient>& column) {
    std::vector<std::string> out;
    for (const Coefficient& c : column) out.push_back(c.field);
    return out;
}

// Eleven values, zeros after the file's own: what the program's A or B hold.
std::vector<double> padded(std::vector<double> values) {
    // Every list becomes eleven long: {1} turns into 1 and ten zeros. A file that writes out its
    // trailing zeros then equals one that leaves them off.
    values.resize(11, 0.0);
    return values;
}

// Takes the numbers as the file gave them, before any rounding to fit a field.
std::vector<double> values_of(const std::vector<Coefficient>& column) {
    std::vector<double> out;
    for (const Coefficient& c : column) out.push_back(c.value);
    return padded(out);
}

// Takes the numbers a reader of the typed fields would get. Where this differs from values_of, the
// spelling has cost some digits.
std::vector<double> read_back(const std::vector<Coefficient>& column) {
    std::vector<double> out;
    for (const Coefficient& c : column) out.push_back(field_value(c.field));
    return padded(out);
}

// Fields are compared as text, because a decimal number that fits ten characters keeps the file's
// spelling: "-1.0", "+3" and "2." stay as they are. Only a number that is too long or in another
// notation is spelled anew, so 1e-3 becomes ".001" and 0x1p-2 becomes ".25".
TEST(CoefficientFile, GoodFilesGiveTheFields) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::string> numerator;
        std::vector<std::string> denominator;
    };
    // Two limits meet here. 0.123456789 has eleven characters and fits once its leading zero goes.
    // A line may run past eleven numbers if the rest are zero in any spelling, such as 0.0 or -0;
    // those are dropped, while zeros among the first eleven remain fields.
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
        {"semicolons separate", "1;1\n1;-.5\n", {"1", "1"}, {"1", "-.5"}},
        {"a lone line is FIR, its denominator 1", "0.25 0.5 0.25\n", {"0.25", "0.5", "0.25"}, {"1"}},
        {"a UTF-8 BOM before the first line",
         "\xef\xbb\xbf"
         "1 1\n1\n",
         {"1", "1"},
         {"1"}},
        {"two files joined, each with its BOM",
         "\xef\xbb\xbf"
         "1 1\r\n"
         "\xef\xbb\xbf"
         "1\r\n",
         {"1", "1"},
         {"1"}},
        {"strtod's forms, spelled to fit",
         "1e-3 +2.5E+1 0x1p-2 5. .5e1\n1\n",
         {".001", "25", ".25", "5.", "5"},
         {"1"}},
        {"eleven characters become ten", "1 0.123456789\n1\n", {"1", ".123456789"}, {"1"}},
        {"beyond eleven, only the zeros tools pad with",
         "1 2 3 4 5 6 7 8 9 10 11 0 0.0 -0\n1 0 0 0 0 0 0 0 0 0 0 0 0 0\n",
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"},
         {"1", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}},
        {"MATLAB, denominator first, one name per case",
         "A = [1 -0.9];\nB = [1, 1];\n",
         {"1", "1"},
         {"1", "-0.9"}},
        {"num and den, no semicolons, blanks around '='", "num=[2 2]\nden  =  [1]\n", {"2", "2"}, {"1"}},
        {"b alone is FIR", "b = [1 2 1];\n", {"1", "2", "1"}, {"1"}},
        {"MATLAB continuation and % comments",
         "% designed elsewhere\nb = [1, 2, ... taps\n     1];\na = [1];\n",
         {"1", "2", "1"},
         {"1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The text is passed in directly; the name given with it is what error lines begin with.
        const auto result = parse_coefficients("f.txt", c.text);
        // The lines below dereference the result, so a failed parse has to end the test here,
        // showing the parser's own message.
        ASSERT_TRUE(result.coefficients) << result.error;
        EXPECT_EQ(fields(result.coefficients->numerator), c.numerator);
        EXPECT_EQ(fields(result.coefficients->denominator), c.denominator);
    }
}

// One filter as each tool writes it; every file gives the same A and B, typed without
// rounding (the values have few binary digits, so even numpy's 8-digit print is exact).
TEST(CoefficientFile, EachToolsFileGivesTheSameFilter) {
    // Each value is a small multiple of a power of two, 0.1875 being 3/16, so decimal text and
    // double agree exactly and the comparisons below need no tolerance.
    const std::vector<double> b =
        padded({0.0625, -0.125, 0.1875, 0.25, 0.3125, 0.25, 0.1875, -0.125, 0.0625});
    // Five terms against the numerator's nine. Tools that write a rectangular array fill the other
    // four with zeros, and the padding to eleven makes both forms equal.
    const std::vector<double> a = padded({1, -0.5, 0.25, -0.125, 0.0625});
    struct Case {
        const char* name;
        std::string text;
    };
    // The layouts differ in what a line means. Two lines of nine numbers are numerator and
    // denominator, while nine lines of two numbers are read downwards, b on the left and a on the
    // right. Brackets hold a row together over a line break. Octave's "Columns 1 through 8:" must
    // add no numbers of its own, and the parts under such headings join into one row.
    const Case cases[] = {
        {"numpy.savetxt of [b, a]",
         "6.250000000000000000e-02 -1.250000000000000000e-01 1.875000000000000000e-01 "
         "2.500000000000000000e-01 "
         "3.125000000000000000e-01 2.500000000000000000e-01 1.875000000000000000e-01 "
         "-1.250000000000000000e-01 "
         "6.250000000000000000e-02\n1.000000000000000000e+00 -5.000000000000000000e-01 "
         "2.500000000000000000e-01 "
         "-1.250000000000000000e-01 6.250000000000000000e-02 0.000000000000000000e+00 "
         "0.000000000000000000e+00 "
         "0.000000000000000000e+00 0.000000000000000000e+00\n"},
        {"numpy.savetxt of column_stack([b, a]), commas",
         "6.250000000000000000e-02,1.000000000000000000e+00\n-1.250000000000000000e-01,-5."
         "000000000000000000e-01\n"
         "1.875000000000000000e-01,2.500000000000000000e-01\n2.500000000000000000e-01,-1.250000000000000000e-"
         "01\n"
         "3.125000000000000000e-01,6.250000000000000000e-02\n2.500000000000000000e-01,0.000000000000000000e+"
         "00\n"
         "1.875000000000000000e-01,0.000000000000000000e+00\n-1.250000000000000000e-01,0.000000000000000000e+"
         "00\n"
         "6.250000000000000000e-02,0.000000000000000000e+00\n"},
        {"print(b); print(a)",
         "[ 0.0625 -0.125   0.1875  0.25    0.3125  0.25    0.1875 -0.125   0.0625]\n"
         "[ 1.     -0.5     0.25   -0.125   0.0625  0.      0.      0.      0.    ]\n"},
        {"repr, each over two lines",
         "array([ 0.0625, -0.125 ,  0.1875,  0.25  ,  0.3125,  0.25  ,  0.1875,\n       -0.125 ,  0.0625])\n"
         "array([ 1.    , -0.5   ,  0.25  , -0.125 ,  0.0625,  0.    ,  0.    ,\n        0.    ,  0.    "
         "])\n"},
        {"print of the two-row array",
         "[[ 0.0625 -0.125   0.1875  0.25    0.3125  0.25    0.1875 -0.125   0.0625]\n"
         " [ 1.     -0.5     0.25   -0.125   0.0625  0.      0.      0.      0.    ]]\n"},
        {"Octave's disp, a long row in parts",
         " Columns 1 through 8:\n\n    0.062500  -0.125000   0.187500   0.250000   0.312500   0.250000   "
         "0.187500"
         "  -0.125000\n\n Column 9:\n\n    0.062500\n\n   1.000000  -0.500000   0.250000  -0.125000   "
         "0.062500\n"},
        {"Octave's display of b and a",
         "b =\n\n Columns 1 through 6:\n\n   0.0625  -0.1250   0.1875   0.2500   0.3125   0.2500\n\n"
         " Columns 7 through 9:\n\n   0.1875  -0.1250   0.0625\n\na =\n\n   1.0000  -0.5000   0.2500  "
         "-0.1250   0.0625\n\n"},
        {"MATLAB statements",
         "b = [0.0625 -0.125 0.1875 0.25 0.3125 0.25 0.1875 -0.125 0.0625];\n"
         "a = [1 -0.5 0.25 -0.125 0.0625];\n"},
        {"MATLAB, a first, over lines, on one line",
         "a = [1 -0.5 0.25 -0.125 0.0625]; b = [0.0625 -0.125 0.1875 ...\n  0.25 0.3125 0.25 0.1875 -0.125 "
         "0.0625];"},
        {"MATLAB column vectors",
         "b = [0.0625; -0.125; 0.1875; 0.25; 0.3125; 0.25; 0.1875; -0.125; 0.0625];\n"
         "a = [1; -0.5; 0.25; -0.125; 0.0625];\n"},
        {"CRLF and a BOM",
         "\xef\xbb\xbf"
         "0.0625 -0.125 0.1875 0.25 0.3125 0.25 0.1875 -0.125 0.0625\r\n1 -0.5 0.25 -0.125 0.0625\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = parse_coefficients("f.txt", c.text);
        ASSERT_TRUE(result.coefficients) << result.error;
        EXPECT_EQ(values_of(result.coefficients->numerator), b);
        EXPECT_EQ(values_of(result.coefficients->denominator), a);
        // The first two checks cover the parsing and these two the spelling: the fields, read
        // again, must give the same doubles, which agrees with a rounded count of 0.
        EXPECT_EQ(read_back(result.coefficients->numerator), b);
        EXPECT_EQ(read_back(result.coefficients->denominator), a);
        EXPECT_EQ(result.coefficients->rounded_count(), 0);
    }
}

// A file with taps only gets the denominator 1, whether the taps stand in a row, in brackets,
// under a name or one to a line.
TEST(CoefficientFile, FirTapsAsToolsWriteThem) {
    const std::vector<double> taps = padded({0.25, 0.5, 0.25});
    // The third text has three lines of one number each and is read as a single column of taps.
    // Two such lines mean something else: "1\n1" among the good files is a numerator and a
    // denominator.
    const char* const files[] = {
        "0.25 0.5 0.25\n",
        "[0.25 0.5  0.25]\n",
        "2.500000000000000000e-01\n5.000000000000000000e-01\n2.500000000000000000e-01\n",  // savetxt of taps
        "b = [0.25, 0.5, 0.25];\n",
    };
    for (const char* text : files) {
        SCOPED_TRACE(text);
        const auto result = parse_coefficients("taps.txt", text);
        ASSERT_TRUE(result.coefficients) << result.error;
        EXPECT_EQ(values_of(result.coefficients->numerator), taps);
        EXPECT_EQ(values_of(result.coefficients->denominator), padded({1}));
    }
}

// Follows numbers that need more than ten characters. The field holds the nearest number that
// fits, while value and the rounded mark keep the difference known.
TEST(CoefficientFile, RoundedValuesAreCountedAndKeepTheFilesOwn) {
    const auto result = parse_coefficients("f.txt", "4.824343357716230803e-03 1e-12 0.5\n1 -1.570398913\n");
    ASSERT_TRUE(result.coefficients) << result.error;
    const auto& c = *result.coefficients;
    // The first number starts with .004824343 when its leading zero is dropped: a point and nine
    // decimals fill the ten characters. 1e-12 is far below the last of those decimals and becomes
    // 0.
    EXPECT_EQ(fields(c.numerator), (std::vector<std::string>{".004824343", "0", "0.5"}));
    // The sign, the leading 1 and the point leave room for seven decimals, so -1.570398913 ends in
    // 89.
    EXPECT_EQ(fields(c.denominator), (std::vector<std::string>{"1", "-1.5703989"}));
    // The value is the file's own double and not .004824343, so the two can still be compared
    // after parsing.
    EXPECT_EQ(c.numerator[0].value, 4.824343357716230803e-03);
    EXPECT_EQ(c.numerator[1].value, 1e-12);
    EXPECT_TRUE(c.numerator[1].rounded);  // a tiny value typed as 0 is a change too
    EXPECT_FALSE(c.numerator[2].rounded);
    // Counted over both columns: the first two numerator terms and the second denominator term.
    // 0.5 and 1 fit as written.
    EXPECT_EQ(c.rounded_count(), 3);
}

// Each fault has to give one line with the file's name and, where a single line is to blame, its
// number. Whole messages are compared, so a change of wording in the parser has to be made here
// too.
TEST(CoefficientFile, BadFilesAreOneLineNamingTheFault) {
    struct Case {
        const char* name;
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"empty", "", "f.txt: no coefficients"},
        {"comments only", "# nothing\n\n", "f.txt: no coefficients"},
        {"a third line", "1\n1 2\n1\n",
         "f.txt line 3: a third line of numbers: only the numerator and the denominator"},
        {"twelve numerator terms", "1 1 1 1 1 1 1 1 1 1 1 1\n1\n",
         "f.txt line 1: 12 numbers for the numerator: more than eleven (z^0 to z^-10)"},
        {"twelve denominator terms", "1\n1 1 1 1 1 1 1 1 1 1 1 1\n",
         "f.txt line 2: 12 numbers for the denominator: more than eleven (z^0 to z^-10)"},
        {"the thirteenth of a padded line is not zero", "1 0 0 0 0 0 0 0 0 0 0 0 1e-300\n1\n",
         "f.txt line 1: 13 numbers for the numerator: more than eleven (z^0 to z^-10)"},
        {"too large for ten characters", "1 12345678901\n1\n",
         "f.txt line 1: '12345678901' does not fit a field: ten characters hold at most 9999999999"},
        {"negative, too large", "1\n1 -999999999.5\n",
         "f.txt line 2: '-999999999.5' does not fit a field: ten characters hold at most 9999999999"},
        {"overflowing strtod", "1\n[1,\n 1e999]\n",
         "f.txt line 3: '1e999' does not fit a field: ten characters hold at most 9999999999"},
        {"infinity", "inf\n1\n", "f.txt line 1: 'inf' is not a finite number"},
        {"NaN, as numpy writes it", "nan 1\n1\n", "f.txt line 1: 'nan' is not a finite number"},
        {"a second point", "1\n1.2.3\n", "f.txt line 2: '1.2.3' is not a number"},
        {"a sign inside", "1\n2-1\n", "f.txt line 2: '2-1' is not a number"},
        {"a sign alone", "-\n1\n", "f.txt line 1: '-' is not a number"},
        {"two signs", "--1\n1\n", "f.txt line 1: '--1' is not a number"},
        {"a decimal comma is two numbers, a word is none", "1\n0,5 x\n", "f.txt line 2: 'x' is not a number"},
        // Beyond ASCII the line shows each byte as \xNN, never the raw bytes.
        {"a UTF-8 minus sign",
         "\xe2\x88\x92"
         "1\n1\n",
         "f.txt line 1: '\\xe2\\x88\\x921' is not a number"},
        // The cases' texts end at a byte 0: UTF-16's first bytes are enough.
        {"UTF-16, as a Windows redirect writes",
         "\xff\xfe"
         "1",
         "f.txt: UTF-16 text: save it as UTF-8 or ASCII"},
        {"UTF-16, big-endian", "\xfe\xff", "f.txt: UTF-16 text: save it as UTF-8 or ASCII"},
        {"a BOM inside a line",
         "1 \xef\xbb\xbf"
         "1\n1\n",
         "f.txt line 1: '\\xef\\xbb\\xbf1' is not a number"},
        {"a bracket never closed", "[1 2\n\n1\n", "f.txt line 1: '[' without ']'"},
        {"a closing bracket alone", "1 2]\n", "f.txt line 1: ']' without '['"},
        {"an unknown name", "c = [1]\n", "f.txt line 1: 'c =': only b, a, num or den are named"},
        {"a name inside brackets", "b = [1 a = 2]\n", "f.txt line 1: 'a =' inside brackets"},
        {"a second numerator", "b = [1]\nnum = [2]\n", "f.txt line 2: a second numerator (first on line 1)"},
        {"only a denominator", "a = [1 -0.5]\n", "f.txt: a denominator and no numerator (b = [...])"},
        {"an empty denominator", "b = [1]\na = []\n", "f.txt line 2: no numbers for the denominator"},
        {"numbers beside names", "b = [1]\n1 2\n", "f.txt line 2: numbers without a name beside b = and a ="},
        {"a call other than array", "list([1, 2])\n", "f.txt line 1: 'list(' where a number belongs"},
        {"an '=' without a name", "= 1\n", "f.txt line 1: '=' without b, a, num or den before it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = parse_coefficients("f.txt", c.text);
        // A refused file leaves no partial result, so a caller cannot type half a filter.
        EXPECT_FALSE(result.coefficients);
        EXPECT_EQ(result.error, c.error);
        // The front ends show the error as one line, so nothing taken from the file may bring in a
        // line break.
        EXPECT_EQ(result.error.find('\n'), std::string::npos);
    }
}

// The keys assume that the cursor stands in the first numerator field and that the form is still
// empty.
TEST(CoefficientFile, TypedFromTheFormsStartAsAPersonWould) {
    const auto result = parse_coefficients("f.txt", "1 -.5\n2\n");
    ASSERT_TRUE(result.coefficients);
    // {0, 80} comes between the two numerator fields, where a person presses Down, and {9}, the
    // tab character, leads to the denominator. Nothing follows the last digit: the cursor stays
    // there and the form stays open for further keys.
    const std::vector<Key> expected = {{'1'}, {0, 80}, {'-'}, {'.'}, {'5'}, {9}, {'2'}};
    EXPECT_EQ(keys_of(*result.coefficients), expected);
}

}  // namespace
