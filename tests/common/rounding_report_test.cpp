// The rounding report against scipy: np.roots and freqz of the file's filter and of the
// typed one, for designs whose coefficients do not fit ten characters, one of which
// rounding makes unstable.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "frontends/common/coefficient_file.h"
#include "frontends/common/rounding_report.h"

namespace {

using frontends::common::parse_coefficients;
using frontends::common::rounding_report;
using frontends::common::RoundingReport;

// The macro is a string literal that either names an interpreter or contains NOTFOUND. Only the
// text is looked at; a path that does not run shows up later as a failed exit status in output_of.
bool have_python() { return std::string(DEBIAN_PYTHON).find("NOTFOUND") == std::string::npos; }

// Runs the command through the shell and gives back its standard output. When no pipe can be
// opened the result is empty with no failure recorded here, so callers have to notice missing
// output themselves.
std::string output_of(const std::string& command) {
    std::string out;
    FILE* const pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    // With an item size of 1, fread returns a byte count, so a short last block is appended at its
    // true length. 0, at the end or on an error, ends the loop.
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
    // pclose waits for the command, so it has finished with its input files once this returns.
    // EXPECT is used because ASSERT returns without a value and would not compile in a function
    // returning a string.
    EXPECT_EQ(::pclose(pipe), 0) << command;
    return out;
}

// The arguments reach the shell as they are. Callers put single quotes around designs and paths,
// whose blanks and parentheses would otherwise be split or interpreted, so these must not hold a
// single quote.
std::string scipy(const std::string& arguments) {
    return output_of(std::string(DEBIAN_PYTHON) + " " + SCIPY_ROUNDING_SCRIPT + " " + arguments);
}

// to_chars writes the shortest digits that read back as the same double, so the script works on
// exactly the coefficients held here. 32 characters are enough for any double in this form.
std::string line_of(const std::vector<double>& values) {
    std::string line;
    for (const double v : values) {
        char digits[32];
        line.append(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
        line += ' ';
    }
    return line + "\n";
}

// The fields are in the order the script prints them. The three ints are flags, 1 for yes.
struct Figures {
    double exact_radius = 0, typed_radius = 0, largest_change_db = 0, at_f_over_fN = 0,
           pass_band_change_db = 0;
    int numerator_zero = 0, denominator_zero = 0, typed_unstable = 0;
};

Figures scipy_figures(const frontends::common::Coefficients& coefficients) {
    const analysis::Filter exact = frontends::common::exact_filter(coefficients);
    const analysis::Filter typed = frontends::common::typed_filter(coefficients);
    // The process id keeps test programs running side by side apart; within one process the name
    // is used again for each case.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("rounding-" + std::to_string(::getpid()) + ".txt");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the script opens it.
    std::ofstream(file) << line_of(exact.numerator) << line_of(exact.denominator) << line_of(typed.numerator)
                        << line_of(typed.denominator);
    std::istringstream in(scipy("figures '" + file.string() + "'"));
    std::filesystem::remove(file);
    Figures f;
    in >> f.exact_radius >> f.typed_radius >> f.largest_change_db >> f.at_f_over_fN >>
        f.pass_band_change_db >> f.numerator_zero >> f.denominator_zero >> f.typed_unstable;
    // The stream fails if fewer than eight numbers came.
    EXPECT_TRUE(in) << "scipy_rounding.py figures gave no figures";
    return f;
}

TEST(RoundingReport, AgreesWithScipysRootsAndFreqz) {
    if (!have_python()) GTEST_SKIP() << "no /usr/bin/python3";
    struct Case {
        const char* design;  // a scipy expression giving (b, a)
        // freqz in doubles is only trusted where the gains stay well above the
        // coefficients' rounding; the butterworths' zeros at Nyquist are not.
        bool compare_largest_change;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {"signal.butter(8, 0.05)",
         false,
         {"rounding moves a pole outside the unit circle: the typed filter is unstable"}},
        {"signal.butter(10, 0.05)",
         false,
         {"rounding moves a pole outside the unit circle: the typed filter is unstable"}},
        {"signal.cheby1(4, 1, 0.3)", false, {}},
        {"signal.cheby2(4, 40, 0.25)", true, {}},
        {"signal.ellip(4, 0.5, 40, 0.4)", true, {}},
        {"(signal.firwin(11, 0.3), [1.0])", true, {}},
        {"([1e-12, 3e-11], [1.0, -0.5])",
         true,
         {"rounding makes the numerator all zero: the typed filter's response is 0"}},
        {"([1.0], [2e-11, 1e-12])",
         true,
         {"rounding makes the denominator all zero: the typed filter has no response"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.design);
        const std::string text = scipy("design '" + std::string(c.design) + "'");
        const auto parsed = parse_coefficients("design.txt", text);
        ASSERT_TRUE(parsed.coefficients) << parsed.error;
        // The report is empty when no coefficient was rounded, so every design in the table must
        // have at least one that is.
        const std::optional<RoundingReport> report = rounding_report(*parsed.coefficients);
        ASSERT_TRUE(report);
        EXPECT_EQ(report->rounded, parsed.coefficients->rounded_count());
        const Figures expected = scipy_figures(*parsed.coefficients);
        EXPECT_NEAR(report->exact_pole_radius, expected.exact_radius, 1e-6);
        EXPECT_NEAR(report->typed_pole_radius, expected.typed_radius, 1e-6);
        EXPECT_NEAR(report->pass_band_change_db, expected.pass_band_change_db, 1e-6);
        if (c.compare_largest_change) {
            EXPECT_NEAR(report->largest_change_db, expected.largest_change_db, 1e-6);
            // The tolerance is so tight that both sides must have picked the same frequency, not
            // just neighbouring ones.
            EXPECT_NEAR(report->largest_change_f_over_fN, expected.at_f_over_fN, 1e-12);
        }
        EXPECT_EQ(report->warnings, c.warnings);
        const auto warned = [&](const char* what) {
            return std::any_of(report->warnings.begin(), report->warnings.end(),
                               [&](const std::string& w) { return w.find(what) != std::string::npos; });
        };
        // Comparing the flag with the presence of the warning fails both on a warning left out and
        // on one too many.
        EXPECT_EQ(expected.numerator_zero == 1, warned("numerator all zero"));
        EXPECT_EQ(expected.denominator_zero == 1, warned("denominator all zero"));
        EXPECT_EQ(expected.typed_unstable == 1,
                  c.warnings.size() == 1 && c.warnings[0].find("unstable") != std::string::npos);
    }
}

TEST(RoundingReport, NothingRoundedNothingToSay) {
    const auto parsed = parse_coefficients("f.txt", "0.5 0.25\n1 -0.5\n");
    ASSERT_TRUE(parsed.coefficients);
    EXPECT_FALSE(rounding_report(*parsed.coefficients));
}

TEST(RoundingReport, TheLinesSayWhatItCost) {
    // The pole is at 0.99999999999, whose coefficient takes 14 characters with its sign; rounded
    // to ten it becomes -1, a pole at radius 1. Moving it by 1e-11 changes the gain by about half
    // that in proportion, and 8.686 dB times 5e-12 is the 4.34e-11 dB expected.
    const auto parsed = parse_coefficients("f.txt", "1 1\n1 -0.99999999999\n");
    ASSERT_TRUE(parsed.coefficients);
    const auto report = rounding_report(*parsed.coefficients);
    ASSERT_TRUE(report);
    // At f/fN = 0 the typed filter has its pole: no gain there to compare.
    EXPECT_EQ(
        frontends::common::rounding_text(*report, "filtresp: "),
        "filtresp: 1 of 4 coefficients rounded to fit ten characters; the gain moves by up to 4.34e-11 dB "
        "(at f/fN = 0.00196), 0 dB in the pass band\n"
        "filtresp: largest pole radius: 0.99999999999 in the file, 1 typed\n"
        "filtresp: warning: rounding moves a pole onto the unit circle: the typed filter is not stable\n");
}

}  // namespace
