#include "program/response/response.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/support/reference_csv.h"

namespace {

using Coefficients = double[11];

// The reference was computed with the same operations in the same order, one rounding
// each, and the same C library's cos and sin, so the results must agree to the bit: a
// fused multiply-add, a reassociated sum or a table of sines would show up here as a
// difference in the last place, long before it moves a pixel.
TEST(Response, MatchesTheReferenceAtEveryColumnToTheBit) {
    struct Case {
        const char* file;
        Coefficients A;
        Coefficients B;
    };
    const Case cases[] = {
        {"F1.csv", {1}, {1}},
        {"F2.csv", {0, 1}, {1}},
        {"F3.csv", {1, 1}, {1}},
        // Every term of both sums, so that the angle's order, (v * pi) * l, and the
        // order of the sums matter too; F4 was computed the same way with Python floats.
        {"F4.csv",
         {0.5, -1, 0.25, 2, -0.75, 1.5, 0.125, -2, 0.3, 1, -0.6},
         {1, -0.9, 0.81, -0.3, 0.2, 0.1, -0.05, 0.02, 0.01, -0.01, 0.005}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto rows = reference::read(c.file);
        ASSERT_EQ(rows.size(), 400u);
        for (const auto& row : rows) {
            SCOPED_TRACE("k = " + std::to_string(row.k));
            const complex H = response(c.A, c.B, row.k);
            EXPECT_EQ(mag_of(H), row.mag);
            EXPECT_EQ(phase_of(H), row.phase);
        }
    }
}

TEST(Response, KnownFiltersAtTheirTellingColumns) {
    const Coefficients unit = {1};
    const Coefficients delay = {0, 1};
    const Coefficients one_plus_delay = {1, 1};
    struct Case {
        const char* name;
        const double* A;
        int k;
        double value;
        double tolerance;
        bool phase;
    };
    const Case cases[] = {
        {"H = 1: magnitude 1", unit, 137, 1.0, 0.0, false},
        {"H = 1: phase 0", unit, 137, 0.0, 0.0, true},
        {"delay, first column", delay, 1, -0.0078539815, 1e-12, true},
        // the stored pi stops short of pi/2 here: the real part is 2.7e-8, not 0
        {"delay, middle column", delay, 200, -1.5707963, 1e-12, true},
        {"delay, just past the jump", delay, 201, 1.5629423721, 1e-9, true},
        {"delay, last column just above 0", delay, 400, 5.358979e-8, 1e-14, true},
        {"delay, magnitude 1 to the last bits", delay, 333, 1.0, 2e-16, false},
        {"1 + z^-1, first column about 2", one_plus_delay, 1, 1.99998458, 1e-8, false},
        {"1 + z^-1, last column not 0", one_plus_delay, 400, 5.358979e-8, 1e-14, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const complex H = response(c.A, unit, c.k);
        EXPECT_NEAR(c.phase ? phase_of(H) : mag_of(H), c.value, c.tolerance);
    }
    EXPECT_NEAR(response(delay, unit, 200).re, 2.67948966e-8, 1e-15);
}

// Whatever the coefficients, a plot gets a finite value whose row fits the 16-bit int
// that line() takes; a value without meaning lands above the frame, where nothing of
// it is drawn.
TEST(Response, LimitsGiveFiniteValuesThatPlotsCanDraw) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double half_pi = 1.5707963267948966;
    struct Case {
        const char* name;
        complex H;
        double mag;
        double phase;
    };
    const Case cases[] = {
        {"0/0, all-zero denominator: above the frame", complex{1, 0} / complex{0, 0}, 160.0, 4.0},
        {"H = 0, all-zero numerator: magnitude 0, no phase", complex{0, 0} / complex{1, 0}, 0.0, 4.0},
        {"H = -0", {-0.0, -0.0}, 0.0, 4.0},
        {"real part 0, positive imaginary: top edge", {0.0, 2.0}, 2.0, half_pi},
        {"real part 0, negative imaginary: bottom edge", {0.0, -3.0}, 3.0, -half_pi},
        // -3 / -0 is +inf: the zero's sign picks the edge, either is the same jump
        {"real part -0, negative imaginary: top edge", {-0.0, -3.0}, 3.0, half_pi},
        {"magnitude just under the ceiling", {159.5, 0}, 159.5, 0.0},
        {"huge magnitude", {1e6, -1e6}, 160.0, -std::atan(1.0)},
        {"norm overflows", {1e300, 1e300}, 160.0, std::atan(1.0)},
        {"infinite part", {inf, 1.0}, 160.0, 0.0},
        {"both parts infinite", {inf, -inf}, 160.0, 4.0},
        {"NaN parts", {nan, nan}, 160.0, 4.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mag_of(c.H), c.mag);
        EXPECT_EQ(phase_of(c.H), c.phase);
    }
}

// The values the plots place outside their frames (tests/plot sees them drawn there).
TEST(Response, BlankFieldsGiveTheValuesThatDrawNothingInsideTheFrame) {
    const Coefficients zeros = {};
    const Coefficients some = {0.5, -1, 0, 2};
    struct Case {
        const char* name;
        const double* A;
        const double* B;
        double mag;
    };
    const Case cases[] = {
        {"all fields blank", zeros, zeros, 160.0},
        {"numerator only", some, zeros, 160.0},
        {"denominator only: magnitude 0, on the bottom edge", zeros, some, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int k = 1; k <= 400; ++k) {
            const complex H = response(c.A, c.B, k);
            EXPECT_EQ(mag_of(H), c.mag) << "k = " << k;
            EXPECT_EQ(phase_of(H), 4.0) << "k = " << k;
        }
    }
}

}  // namespace
