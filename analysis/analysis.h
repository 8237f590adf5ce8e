#pragma once
// The response beside the plots: for each plot column k (1..400, f/fN = k/400) the
// magnitude in dB, the phase in (-pi, pi], the phase unwrapped along the columns, and
// the group delay in samples. Evaluated on its own (evaluate.h) at w = pi * k / 400 with
// pi in full, not through the plots' arithmetic. Pure functions.
#include <vector>

namespace analysis {

inline constexpr int columns = 400;

struct Column {
    double magnitude_db = 0.0;     // 20 log10 |H|: -inf where H = 0, +inf at a pole, NaN where H is 0/0
                                   // or B is all zero
    double phase = 0.0;            // arg H in (-pi, pi]; NaN where H is 0 or undefined
    double unwrapped_phase = 0.0;  // phase plus the multiple of 2 pi that keeps steps below pi
    double group_delay = 0.0;      // -d(arg H)/dw in samples; NaN where A or B is 0 there
};

// A and B: the coefficients of z^0 .. z^-10, as the program reads them from the form.
// Element k - 1 is column k.
std::vector<Column> analyse(const double A[11], const double B[11]);

}  // namespace analysis
