#include "analysis/roots.h"

#include <Eigen/Core>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <unsupported/Eigen/Polynomials>

#include "analysis/double_double.h"

namespace analysis {

using internal::ComplexDD;
using internal::DoubleDouble;

namespace {

using Complex = std::complex<double>;
constexpr double eps = std::numeric_limits<double>::epsilon();

ComplexDD to_dd(Complex x) { return {{x.real(), 0.0}, {x.imag(), 0.0}}; }
Complex to_complex(ComplexDD x) { return {x.re.hi, x.im.hi}; }
double magnitude(ComplexDD x) { return std::hypot(x.re.hi, x.im.hi); }

// i! / (i - j)!
double falling(std::size_t i, int j) {
    double f = 1.0;
    for (int k = 0; k < j; ++k) f *= static_cast<double>(i - static_cast<std::size_t>(k));
    return f;
}

// The j-th derivative at x, and the sum of its terms' sizes: the scale its rounding is
// measured against.
struct Derivative {
    ComplexDD value;
    double scale = 0.0;
};

Derivative derivative(const std::vector<double>& c, int j, ComplexDD x) {
    Derivative d;
    const double r = magnitude(x);
    double power = 1.0;
    for (std::size_t i = c.size(); i-- > static_cast<std::size_t>(j);) {
        const DoubleDouble coefficient = internal::two_prod(c[i], falling(i, j));
        d.value = d.value * x + ComplexDD{coefficient, {}};
    }
    for (std::size_t i = static_cast<std::size_t>(j); i < c.size(); ++i) {
        d.scale += std::abs(c[i]) * falling(i, j) * power;
        power *= r;
    }
    return d;
}

// Newton's method on the j-th derivative, which has a simple root where the polynomial
// has one of multiplicity j + 1.
ComplexDD polish(const std::vector<double>& c, int j, ComplexDD x) {
    double last_size = std::numeric_limits<double>::infinity();
    for (int step = 0; step < 10; ++step) {
        const Derivative f = derivative(c, j, x);
        const double size = magnitude(f.value);
        if (size == 0.0 || size >= last_size) break;
        last_size = size;
        const Derivative slope = derivative(c, j + 1, x);
        if (internal::is_zero(slope.value)) break;
        x = x - f.value / slope.value;
    }
    return x;
}

// A root of multiplicity m at x: the polynomial and its first m - 1 derivatives vanish
// there within what rounding the coefficients to doubles could move them by.
bool vanishes(const std::vector<double>& c, int m, ComplexDD x) {
    const double allowance = 16.0 * static_cast<double>(c.size()) * eps;
    for (int j = 0; j < m; ++j) {
        const Derivative d = derivative(c, j, x);
        if (magnitude(d.value) > allowance * d.scale) return false;
    }
    return true;
}

// Groups roots closer than `reach` (relative to their size), then keeps a group as a
// multiple root where it vanishes so; a group that does not is looked at again closer.
void group(const std::vector<double>& c, std::vector<Complex> members, double reach, std::vector<Root>& out) {
    const std::size_t n = members.size();
    std::vector<std::size_t> parent(n);
    std::iota(parent.begin(), parent.end(), 0);
    const auto find = [&](std::size_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    };
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t k = i + 1; k < n; ++k)
            if (std::abs(members[i] - members[k]) <= reach * std::max(1.0, std::abs(members[i])))
                parent[find(i)] = find(k);
    std::vector<std::vector<Complex>> groups(n);
    for (std::size_t i = 0; i < n; ++i) groups[find(i)].push_back(members[i]);
    for (auto& g : groups) {
        if (g.empty()) continue;
        const int m = static_cast<int>(g.size());
        Complex mean{};
        for (const Complex r : g) mean += r;
        mean /= static_cast<double>(m);
        // A real polynomial's multiple root off the real axis has its conjugate group;
        // the mean of a group around the axis is real up to rounding.
        const ComplexDD at = polish(c, m - 1, to_dd(mean));
        if (m == 1 || vanishes(c, m, at)) {
            out.push_back({to_complex(at), m, 0});
        } else if (reach > 1e-9) {
            group(c, std::move(g), reach / 16.0, out);
        } else {
            for (const Complex r : g) out.push_back({to_complex(polish(c, 0, to_dd(r))), 1, 0});
        }
    }
}

bool same_root(const std::vector<double>& c, const Root& root, int m) {
    return vanishes(c, m, to_dd(root.value));
}

void sort_roots(std::vector<Root>& roots) {
    std::sort(roots.begin(), roots.end(), [](const Root& a, const Root& b) {
        const double angle_a = std::arg(a.value), angle_b = std::arg(b.value);
        if (angle_a != angle_b) return angle_a < angle_b;
        return std::abs(a.value) < std::abs(b.value);
    });
}

// The polynomial in z of one side, raised to `degree` as H's ratio has it:
// z^degree (c_0 + c_1 z^-1 + ...), in increasing powers of z.
std::vector<double> in_z(const std::vector<double>& c, std::size_t degree) {
    std::vector<double> p(degree + 1, 0.0);
    for (std::size_t l = 0; l < c.size() && l <= degree; ++l) p[degree - l] = c[l];
    return p;
}

std::size_t last_nonzero(const std::vector<double>& c) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < c.size(); ++i)
        if (c[i] != 0.0) n = i;
    return n;
}

// How many of the top coefficients are 0: the roots that lie at infinity.
int top_zeros(const std::vector<double>& p) {
    int n = 0;
    for (std::size_t i = p.size(); i-- > 0 && p[i] == 0.0;) ++n;
    return n;
}

}  // namespace

std::vector<Root> polynomial_roots(const std::vector<double>& increasing) {
    std::vector<double> c = increasing;
    while (!c.empty() && c.back() == 0.0) c.pop_back();
    std::vector<Root> roots;
    // Roots at 0 are exact: no solver needed, and none to blur the others.
    std::size_t at_zero = 0;
    while (at_zero < c.size() && c[at_zero] == 0.0) ++at_zero;
    if (at_zero > 0 && at_zero < c.size()) roots.push_back({{0.0, 0.0}, static_cast<int>(at_zero), 0});
    c.erase(c.begin(), c.begin() + static_cast<std::ptrdiff_t>(std::min(at_zero, c.size())));
    if (c.size() < 2) return roots;

    const auto solve = [](const std::vector<double>& p) {
        Eigen::VectorXd poly(static_cast<Eigen::Index>(p.size()));
        for (std::size_t i = 0; i < p.size(); ++i) poly[static_cast<Eigen::Index>(i)] = p[i];
        Eigen::PolynomialSolver<double, Eigen::Dynamic> solver;
        solver.compute(poly);
        std::vector<Complex> found;
        for (Eigen::Index i = 0; i < solver.roots().size(); ++i) found.push_back(solver.roots()[i]);
        std::vector<Root> grouped;
        group(p, std::move(found), 0.05, grouped);
        return grouped;
    };
    const auto finite = [](const Root& r) {
        return std::isfinite(r.value.real()) && std::isfinite(r.value.imag());
    };
    std::vector<Root> found = solve(c);
    // The companion matrix divides by the top coefficient: one a hundred orders below the
    // rest (b0 = 1e-100, a pole near 1e100) sends the solver and the polishing to NaN. The
    // reversed polynomial's roots are the reciprocals, and it divides by the lowest.
    if (!std::all_of(found.begin(), found.end(), finite)) {
        std::vector<Root> reciprocals = solve(std::vector<double>(c.rbegin(), c.rend()));
        // A reciprocal below the smallest double's inverse stays an infinity: a pole
        // too far out to say where, which is no NaN.
        if (std::all_of(reciprocals.begin(), reciprocals.end(), finite)) {
            found = std::move(reciprocals);
            for (Root& r : found) r.value = 1.0 / r.value;
        }
    }
    roots.insert(roots.end(), found.begin(), found.end());
    sort_roots(roots);
    return roots;
}

double largest_radius(const std::vector<Root>& roots) {
    double r = 0.0;
    for (const Root& root : roots) r = std::max(r, std::abs(root.value));
    return r;
}

PolesZeros poles_zeros(const Filter& filter) {
    PolesZeros result;
    result.numerator_zero = all_zero(filter.numerator);
    result.denominator_zero = all_zero(filter.denominator);
    const std::size_t degree = std::max(result.numerator_zero ? 0 : last_nonzero(filter.numerator),
                                        result.denominator_zero ? 0 : last_nonzero(filter.denominator));
    const std::vector<double> a = in_z(filter.numerator, degree);
    const std::vector<double> b = in_z(filter.denominator, degree);
    if (!result.numerator_zero) {
        result.zeros = polynomial_roots(a);
        result.zeros_at_infinity = top_zeros(a);
    }
    if (!result.denominator_zero) {
        result.poles = polynomial_roots(b);
        result.poles_at_infinity = top_zeros(b);
    }
    for (Root& zero : result.zeros) {
        for (Root& pole : result.poles) {
            const int m = std::min(zero.multiplicity - zero.common, pole.multiplicity - pole.common);
            if (m <= 0 || std::abs(zero.value - pole.value) > 0.05 * std::max(1.0, std::abs(pole.value)))
                continue;
            if (same_root(b, zero, m) || same_root(a, pole, m)) {
                zero.common += m;
                pole.common += m;
            }
        }
    }
    return result;
}

}  // namespace analysis
