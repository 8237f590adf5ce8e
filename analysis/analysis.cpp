#include "analysis/analysis.h"

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

namespace analysis {
namespace {

using Complex = std::complex<double>;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double two_pi = 2.0 * std::numbers::pi;

struct Sums {
    Complex value;     // sum of c_l e^{-jwl}
    Complex weighted;  // sum of l c_l e^{-jwl}: the derivative's sum, without its -j
};

Sums sums(const double c[11], double w) {
    Sums s;
    for (int l = 0; l <= 10; ++l) {
        const Complex term = c[l] * std::polar(1.0, -w * l);
        s.value += term;
        s.weighted += static_cast<double>(l) * term;
    }
    return s;
}

// The group delay of one polynomial, Re(sum l c_l e^{-jwl} / sum c_l e^{-jwl}): the
// derivative of its phase without differencing neighbouring columns.
double delay_of(const Sums& s) {
    if (s.value == Complex{}) return nan;
    return (s.weighted / s.value).real();
}

// Into (-pi, pi]: atan2 gives -pi for a negative real part with a -0 imaginary part.
double wrapped(double phase) {
    if (std::isnan(phase)) return phase;
    double p = std::remainder(phase, two_pi);
    if (p <= -std::numbers::pi) p += two_pi;
    return p;
}

}  // namespace

std::vector<Column> analyse(const double A[11], const double B[11]) {
    std::vector<Column> result(columns);
    double previous_phase = nan;
    double previous_unwrapped = nan;
    for (int k = 1; k <= columns; ++k) {
        const double w = std::numbers::pi * k / columns;
        const Sums num = sums(A, w);
        const Sums den = sums(B, w);
        Column& column = result[static_cast<std::size_t>(k - 1)];

        const double num_size = std::abs(num.value);
        const double den_size = std::abs(den.value);
        if (num_size == 0.0 && den_size == 0.0)
            column.magnitude_db = nan;
        else
            column.magnitude_db = 20.0 * (std::log10(num_size) - std::log10(den_size));

        // arg(N conj D) = arg N - arg D without dividing by a D that may be tiny.
        const Complex product = num.value * std::conj(den.value);
        column.phase = product == Complex{} ? nan : wrapped(std::arg(product));

        if (std::isnan(column.phase)) {
            column.unwrapped_phase = nan;
        } else if (std::isnan(previous_unwrapped)) {
            column.unwrapped_phase = column.phase;
        } else {
            column.unwrapped_phase =
                previous_unwrapped + std::remainder(column.phase - previous_phase, two_pi);
        }
        if (!std::isnan(column.phase)) {
            previous_phase = column.phase;
            previous_unwrapped = column.unwrapped_phase;
        }

        column.group_delay = delay_of(num) - delay_of(den);
    }
    return result;
}

}  // namespace analysis
