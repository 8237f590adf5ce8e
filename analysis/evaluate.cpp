#include "analysis/evaluate.h"

#include <limits>
#include <numbers>

#include "analysis/double_double.h"

namespace analysis {

using internal::ComplexDD;
using internal::DoubleDouble;

bool all_zero(const std::vector<double>& coefficients) {
    for (const double c : coefficients)
        if (c != 0.0) return false;
    return true;
}

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

struct Sums {
    ComplexDD value;     // sum of c_l z^l, z = e^{-jw}
    ComplexDD weighted;  // sum of l c_l z^l: the derivative's sum, without its -j
};

// Horner's rule in z: one cos and sin a point, none a term.
Sums sums(const std::vector<double>& c, ComplexDD z) {
    Sums s;
    for (std::size_t i = c.size(); i-- > 0;) {
        s.value = s.value * z + ComplexDD{{c[i], 0.0}, {}};
        s.weighted = s.weighted * z + ComplexDD{internal::two_prod(static_cast<double>(i), c[i]), {}};
    }
    return s;
}

// Re(weighted / value): the polynomial's own group delay, from its derivative, not by
// differencing neighbouring points.
DoubleDouble delay_of(const Sums& s) {
    const ComplexDD q = s.weighted / s.value;
    return q.re;
}

}  // namespace

Frequency grid_frequency(long long m, long long divisor) {
    const DoubleDouble w = internal::dd_pi * static_cast<double>(m) / static_cast<double>(divisor);
    return {w.hi, w.lo};
}

Value evaluate(const Filter& filter, Frequency w) {
    Value v;
    if (all_zero(filter.denominator)) {
        v = {nan, nan, nan, nan, nan, nan};
        return v;
    }
    const ComplexDD e = internal::cos_sin({w.hi, w.lo});
    const ComplexDD z{e.re, -e.im};
    const Sums num = sums(filter.numerator, z);
    const Sums den = sums(filter.denominator, z);

    const DoubleDouble num_norm = internal::norm(num.value);
    const DoubleDouble den_norm = internal::norm(den.value);
    if (internal::is_zero(den_norm)) {
        v.magnitude = internal::is_zero(num_norm) ? nan : inf;
        v.magnitude_db = v.magnitude;
        v.re = v.im = v.phase = v.group_delay = nan;
        return v;
    }
    const DoubleDouble power = num_norm / den_norm;
    v.magnitude = std::sqrt(power.hi);
    // log10 of hi + lo as log10(hi) + lo / (hi ln 10): the low part carries the digits
    // of a ripple close to 0 dB.
    v.magnitude_db = internal::is_zero(power)
                         ? -inf
                         : 10.0 * (std::log10(power.hi) + power.lo / (power.hi * std::numbers::ln10));

    const ComplexDD h = num.value / den.value;
    v.re = h.re.hi;
    v.im = h.im.hi;

    // arg(N conj D) = arg N - arg D.
    const ComplexDD product = num.value * internal::conj(den.value);
    if (internal::is_zero(product)) {
        v.phase = nan;
        v.group_delay = nan;
        return v;
    }
    v.phase = std::atan2(product.im.hi, product.re.hi);
    if (v.phase <= -std::numbers::pi) v.phase = std::numbers::pi;  // -pi for a -0 imaginary part
    v.group_delay = (delay_of(num) - delay_of(den)).hi;
    return v;
}

}  // namespace analysis
