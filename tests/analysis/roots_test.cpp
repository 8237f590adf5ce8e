// Poles and zeros of filters built from known roots: the roots, their multiplicities, the
// common factors, and what the summary concludes from them.
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/report_files.h"
#include "analysis/roots.h"

namespace {

using analysis::Filter;
using analysis::Root;
using Complex = std::complex<double>;

// Checks the root finder and the summary on filters small enough to solve by hand. The root tests
// call poles_zeros directly and hand its lists to expect_roots, which pairs them with the Expected
// entries by distance; the summary tests go through make_report and look at the conclusions.
// Coefficients stand in rising powers of z^-1, while roots are stated in z. The tests share no
// state, so they can run in any order.
struct Expected {
    Complex value;
    int multiplicity;
    int common = 0;
};

// Pairs by distance, so the order in which the root finder lists its results does not matter.
void expect_roots(const std::vector<Root>& got, const std::vector<Expected>& expected, double tolerance) {
    // A wrong count returns from this helper alone; the calling test goes on with its next check.
    // It also makes front() below valid: the loop body runs when expected is not empty, and then
    // got is not empty either.
    ASSERT_EQ(got.size(), expected.size());
    for (const Expected& e : expected) {
        SCOPED_TRACE(std::to_string(e.value.real()) + " + " + std::to_string(e.value.imag()) + "j");
        const Root* nearest = &got.front();
        for (const Root& r : got)
            if (std::abs(r.value - e.value) < std::abs(nearest->value - e.value)) nearest = &r;
        EXPECT_LE(std::abs(nearest->value - e.value), tolerance);
        EXPECT_EQ(nearest->multiplicity, e.multiplicity);
        EXPECT_EQ(nearest->common, e.common);
    }
}

TEST(Roots, FiltersBuiltFromKnownRoots) {
    const double s3 = std::sqrt(3.0) / 2;
    struct Case {
        const char* name;
        Filter filter;
        std::vector<Expected> zeros, poles;
        int zeros_at_infinity = 0;
    };
    // Multiplying both polynomials by z to the longer one's degree puts the padding at the origin.
    // In the first case 1 - 0.25 z^-1 - 0.125 z^-2 over 1 becomes (z - 0.5)(z + 0.25) over z^2,
    // hence a pole of multiplicity 2 at 0.
    const Case cases[] = {
        {"two real zeros over 1: poles at the origin",
         {{1, -0.25, -0.125}, {1}},
         {{{0.5, 0}, 1}, {{-0.25, 0}, 1}},
         {{{0, 0}, 2}}},
        {"(1 + z^-1)^4: one fourfold zero, not four near -1",
         {{1, 4, 6, 4, 1}, {1}},
         {{{-1, 0}, 4}},
         {{{0, 0}, 4}}},
        {"(1 - 0.5 z^-1)^3 over a shorter denominator",
         {{1, -1.5, 0.75, -0.125}, {1, -0.9}},
         {{{0.5, 0}, 3}},
         {{{0.9, 0}, 1}, {{0, 0}, 2}}},
        {"a complex pair at radius 0.9, angle pi/3",
         {{1}, {1, -0.9, 0.81}},
         {{{0, 0}, 2}},
         {{{0.45, 0.9 * s3}, 1}, {{0.45, -0.9 * s3}, 1}}},
        {"a double pair: (1 + 0.25 z^-2)^2",
         {{1, 0, 0.5, 0, 0.0625}, {1}},
         {{{0, 0.5}, 2}, {{0, -0.5}, 2}},
         {{{0, 0}, 4}}},
        {"two roots 1e-4 apart stay two",
         {{1, -1.0001, 0.25005}, {1}},
         {{{0.5, 0}, 1}, {{0.5001, 0}, 1}},
         {{{0, 0}, 2}}},
        {"a common factor (1 - 0.5 z^-1)",
         {{1, 0.5, -0.5}, {1, -0.75, 0.125}},
         {{{0.5, 0}, 1, 1}, {{-1, 0}, 1}},
         {{{0.5, 0}, 1, 1}, {{0.25, 0}, 1}}},
        {"a delay: its zero at infinity", {{0, 1}, {1}}, {}, {{{0, 0}, 1}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const analysis::PolesZeros roots = analysis::poles_zeros(c.filter);
        // The tolerance is far below what a multiple root allows when it is solved as separate
        // ones: rounding of 2.2e-16 spreads a fourfold root by about its fourth root, 1.2e-4. A
        // cluster has to be recognised as one root to pass.
        expect_roots(roots.zeros, c.zeros, 1e-14);
        expect_roots(roots.poles, c.poles, 1e-14);
        EXPECT_EQ(roots.zeros_at_infinity, c.zeros_at_infinity);
    }
}

TEST(Roots, AllZeroPolynomialsHaveNoneListed) {
    const analysis::PolesZeros no_numerator = analysis::poles_zeros({{0, 0}, {1, -0.5}});
    EXPECT_TRUE(no_numerator.numerator_zero);
    EXPECT_TRUE(no_numerator.zeros.empty());
    EXPECT_EQ(no_numerator.poles.size(), 1u);
    const analysis::PolesZeros no_denominator = analysis::poles_zeros({{1, 1}, {0}});
    EXPECT_TRUE(no_denominator.denominator_zero);
    EXPECT_TRUE(no_denominator.poles.empty());
    EXPECT_EQ(no_denominator.zeros.size(), 1u);
}

// A b0 a hundred orders of magnitude below the rest, as a coefficient file may hold: a
// pole near -b1/b0, far outside, the others where the rest put them; none NaN, which the
// summary would take for a pole on the circle.
TEST(Roots, ATinyLeadingCoefficientGivesAFarPoleNotNaN) {
    // Eight coefficients make degree 7, so seven poles are due. The far one lies near -0.868 /
    // 8.36e-101, about -1.04e100.
    const Filter filter{{1}, {8.36e-101, 0.868, 0, 901, 0, 0, 0, 63}};
    const analysis::Report report = analysis::make_report(filter, {});
    // Multiplicities are added up instead of entries, because equal poles share one entry.
    int poles = 0;
    for (const Root& pole : report.roots.poles) {
        EXPECT_TRUE(std::isfinite(pole.value.real()) && std::isfinite(pole.value.imag()));
        poles += pole.multiplicity;
    }
    EXPECT_EQ(poles, 7);
    // Compared as a ratio: at a size of 1e100 an absolute tolerance would mean nothing.
    EXPECT_NEAR(report.summary.largest_pole_radius / (0.868 / 8.36e-101), 1.0, 1e-6);
    EXPECT_EQ(report.summary.stability, analysis::Stability::unstable);
}

TEST(Summary, StabilityAndMinimumPhase) {
    using analysis::Stability;
    struct Case {
        const char* name;
        Filter filter;
        Stability stability;
        bool minimum_phase;
    };
    // Minimum phase needs a stable filter as well as its zeros inside the circle and no delay, so
    // the rows that are marginal, unstable or without a usable recursion expect false.
    const Case cases[] = {
        {"one pole inside, zero inside", {{1, 0.5}, {1, -0.95}}, Stability::stable, true},
        {"a zero outside", {{1, -2}, {1, -0.5}}, Stability::stable, false},
        {"a zero on the circle", {{1, 1}, {1, -0.5}}, Stability::stable, false},
        {"a delay is not minimum phase", {{0, 1}, {1, -0.5}}, Stability::stable, false},
        {"poles on the circle at +-j", {{1}, {1, 0, 1}}, Stability::marginal, false},
        {"a double pole at 1", {{1}, {1, -2, 1}}, Stability::marginal, false},
        {"a pole outside", {{1}, {1, -1.1}}, Stability::unstable, false},
        {"an unstable pole cancelled by a zero is still in the recursion",
         {{1, -2}, {1, -2}},
         Stability::unstable,
         false},
        {"b0 = 0", {{1}, {0, 1}}, Stability::no_recursion, false},
        {"no denominator", {{1}, {0}}, Stability::undefined, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const analysis::Report report = analysis::make_report(c.filter, {});
        EXPECT_EQ(report.summary.stability, c.stability);
        EXPECT_EQ(report.summary.minimum_phase, c.minimum_phase);
    }
}

TEST(Summary, GainsPeakHalfPowerAndRipple) {
    // The one-pole low-pass of the README: DC gain 20 (26.02 dB), 1/1.95 at Nyquist.
    const analysis::Report one_pole = analysis::make_report({{1}, {1, -0.95}}, {});
    EXPECT_NEAR(one_pole.summary.dc_gain_db, 20 * std::log10(1 / 0.05), 1e-12);
    EXPECT_NEAR(one_pole.summary.nyquist_gain_db, 20 * std::log10(1 / 1.95), 1e-12);
    // Exact equality is meant: the gain falls steadily from DC, so the peak is the end point 0
    // itself and not a refined value near it.
    EXPECT_EQ(one_pole.summary.peak_f_over_fN, 0.0);
    ASSERT_EQ(one_pole.summary.half_power_f_over_fN.size(), 1u);
    // |1 - 0.95 e^-jw|^2 = 2 (0.05)^2: cos w = (1 + 0.95^2 - 2 * 0.0025) / (2 * 0.95)
    const double w = std::acos((1 + 0.95 * 0.95 - 2 * 0.0025) / (2 * 0.95));
    EXPECT_NEAR(one_pole.summary.half_power_f_over_fN[0], w / M_PI, 1e-12);
    EXPECT_FALSE(one_pole.summary.ripple_db);

    // A resonator peaks between grid points: the peak is found, not the grid's best.
    const double r = 0.999, theta = 0.3 * M_PI + 0.0001;
    // The denominator puts a pole pair at radius r and angles +-theta. The peak sits where cos w =
    // (1 + r^2) / (2 r) cos theta, slightly off theta itself.
    const analysis::Report resonator = analysis::make_report({{1}, {1, -2 * r * std::cos(theta), r * r}}, {});
    EXPECT_NEAR(resonator.summary.peak_f_over_fN, std::acos((1 + r * r) / (2 * r) * std::cos(theta)) / M_PI,
                1e-9);
    // One half-power crossing on each side of the peak.
    EXPECT_EQ(resonator.summary.half_power_f_over_fN.size(), 2u);

    // A Chebyshev-like ripple: 1 + 0.1 z^-4 swings by 20 log10(1.1 / 0.9) over 0..fN,
    // all within 3 dB of its peak: the whole band is its pass band.
    const analysis::Report ripple = analysis::make_report({{1, 0, 0, 0, 0.1}, {1}}, {});
    // Fatal, because the optional is dereferenced on the next line. The expected swing is 20
    // log10(1.1 / 0.9), about 1.74 dB.
    ASSERT_TRUE(ripple.summary.ripple_db);
    EXPECT_NEAR(*ripple.summary.ripple_db, 20 * std::log10(1.1 / 0.9), 1e-12);
    EXPECT_TRUE(ripple.summary.half_power_f_over_fN.empty());
}

}  // namespace
