#pragma once
// H at one point of the unit circle, with what its phase's derivative needs. The sums run
// in double-double arithmetic, so a value is as good as its double rounding allows even
// where the sums cancel by many digits (a multiple zero on the circle, a pole near it).
#include <cmath>

#include "analysis/filter.h"

namespace analysis {

// The frequency w in radians a sample, in double-double: the grid's w = pi m / M is
// not a double, and the value of H at the double nearest it differs in the last digits
// where H is steep.
struct Frequency {
    double hi = 0.0;
    double lo = 0.0;
};

// w = pi * m / divisor (divisor > 0), to about 106 bits.
Frequency grid_frequency(long long m, long long divisor);
// w = a double: radians a sample.
inline Frequency exact_frequency(double w) { return {w, 0.0}; }

struct Value {
    double magnitude = 0.0;     // |H|: NaN where H is 0/0 (or B is all zero), inf at a pole
    double magnitude_db = 0.0;  // 20 log10 |H|: NaN where |H| is, -inf at a zero
    double phase = 0.0;         // arg H in (-pi, pi]; NaN where H is 0 or undefined
    double group_delay = 0.0;   // -d(arg H)/dw in samples; NaN where A or B is 0 there
    double re = 0.0;            // H itself, rounded from the exact quotient
    double im = 0.0;
};

Value evaluate(const Filter& filter, Frequency w);

}  // namespace analysis
