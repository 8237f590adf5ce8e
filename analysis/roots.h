#pragma once
// The poles and zeros of H(z) = A(z^-1) / B(z^-1): the roots of both polynomials in z,
// each with its multiplicity, and which of them the other polynomial shares (a common
// factor that cancels in H but not in the difference equation).
//
// Both polynomials are taken to the same degree first, as H(z) is a ratio of
// polynomials in z: A(z^-1) = a_0 + ... + a_M z^-M over B's N + 1 coefficients is
// z^(N-M) (a_0 z^M + ... + a_M) / (b_0 z^N + ... + b_N), so a shorter numerator puts
// zeros at z = 0 and a shorter denominator poles there. A leading coefficient of 0
// (a_0 = 0, a delay) lowers the degree instead: that root lies at infinity and is
// counted, not listed.
#include <complex>
#include <vector>

#include "analysis/filter.h"

namespace analysis {

struct Root {
    std::complex<double> value;
    int multiplicity = 1;  // roots equal within the coefficients' rounding, counted once
    int common = 0;        // of those, how many the other polynomial has too
};

struct PolesZeros {
    std::vector<Root> zeros;  // finite, sorted by angle then radius
    std::vector<Root> poles;
    int zeros_at_infinity = 0;
    int poles_at_infinity = 0;
    bool numerator_zero = false;    // A is all zero: H = 0, no zero to list
    bool denominator_zero = false;  // B is all zero: H has no value, no pole to list
};

PolesZeros poles_zeros(const Filter& filter);

// The roots of c[0] + c[1] x + ... + c[n] x^n (increasing powers; zero leading
// coefficients are dropped), through Eigen's companion-matrix solver, then grouped into
// multiple roots where the polynomial and its derivatives vanish there within their
// rounding, and polished by Newton's method in double-double.
std::vector<Root> polynomial_roots(const std::vector<double>& increasing);

// The largest |pole|; 0 without poles.
double largest_radius(const std::vector<Root>& roots);

}  // namespace analysis
