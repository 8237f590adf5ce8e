#pragma once
// Double-double arithmetic: a value as the unevaluated sum hi + lo of two doubles, about
// 106 bits. The sums of a filter's response cancel by many digits near its zeros and
// poles; carried at this width, what cancels is the error of the last bits, not the
// answer's digits. Every operation is built of plain double operations that round once
// each (the library is compiled without contraction), so the results are the same on
// every machine and in the web page's module.
#include <cmath>

namespace analysis::internal {

struct DoubleDouble {
    double hi = 0.0;
    double lo = 0.0;
};

// a + b exactly, as the rounded sum and its error (Knuth).
constexpr DoubleDouble two_sum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// The same for |a| >= |b| (Dekker).
constexpr DoubleDouble quick_two_sum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// a * b exactly, by Dekker's split into halves of 26 bits: no fused multiply-add, which
// the web page's module would emulate slowly.
constexpr DoubleDouble two_prod(double a, double b) {
    constexpr double splitter = 134217729.0;  // 2^27 + 1
    const double ta = splitter * a;
    const double a_hi = ta - (ta - a);
    const double a_lo = a - a_hi;
    const double tb = splitter * b;
    const double b_hi = tb - (tb - b);
    const double b_lo = b - b_hi;
    const double p = a * b;
    return {p, ((a_hi * b_hi - p) + a_hi * b_lo + a_lo * b_hi) + a_lo * b_lo};
}

constexpr DoubleDouble operator+(DoubleDouble a, DoubleDouble b) {
    DoubleDouble s = two_sum(a.hi, b.hi);
    const DoubleDouble t = two_sum(a.lo, b.lo);
    s.lo += t.hi;
    s = quick_two_sum(s.hi, s.lo);
    s.lo += t.lo;
    return quick_two_sum(s.hi, s.lo);
}

constexpr DoubleDouble operator-(DoubleDouble a) { return {-a.hi, -a.lo}; }
constexpr DoubleDouble operator-(DoubleDouble a, DoubleDouble b) { return a + -b; }

constexpr DoubleDouble operator*(DoubleDouble a, DoubleDouble b) {
    DoubleDouble p = two_prod(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return quick_two_sum(p.hi, p.lo);
}

constexpr DoubleDouble operator*(DoubleDouble a, double b) {
    DoubleDouble p = two_prod(a.hi, b);
    p.lo += a.lo * b;
    return quick_two_sum(p.hi, p.lo);
}

constexpr DoubleDouble operator/(DoubleDouble a, DoubleDouble b) {
    const double q1 = a.hi / b.hi;
    DoubleDouble r = a - b * q1;
    const double q2 = r.hi / b.hi;
    r = r - b * q2;
    const double q3 = r.hi / b.hi;
    return quick_two_sum(q1, q2) + DoubleDouble{q3, 0.0};
}

constexpr DoubleDouble operator/(DoubleDouble a, double b) { return a / DoubleDouble{b, 0.0}; }

inline bool is_zero(DoubleDouble a) { return a.hi == 0.0; }

// pi and pi/2 to 106 bits.
inline constexpr DoubleDouble dd_pi{3.141592653589793116e+00, 1.224646799147353207e-16};
inline constexpr DoubleDouble dd_half_pi{1.570796326794896558e+00, 6.123233995736766036e-17};

// A complex double-double, for the sums on the unit circle.
struct ComplexDD {
    DoubleDouble re;
    DoubleDouble im;
};

inline ComplexDD operator+(ComplexDD a, ComplexDD b) { return {a.re + b.re, a.im + b.im}; }
inline ComplexDD operator-(ComplexDD a, ComplexDD b) { return {a.re - b.re, a.im - b.im}; }
inline ComplexDD operator*(ComplexDD a, ComplexDD b) {
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
inline ComplexDD operator*(ComplexDD a, DoubleDouble b) { return {a.re * b, a.im * b}; }
inline DoubleDouble norm(ComplexDD a) { return a.re * a.re + a.im * a.im; }
inline ComplexDD conj(ComplexDD a) { return {a.re, -a.im}; }
inline ComplexDD operator/(ComplexDD a, ComplexDD b) {
    const DoubleDouble n = norm(b);
    const ComplexDD p = a * conj(b);
    return {p.re / n, p.im / n};
}
inline bool is_zero(ComplexDD a) { return is_zero(a.re) && is_zero(a.im); }

// 1 / (n (n + 1)) for the Taylor series below, to 106 bits, worked out by the compiler:
// a division in double-double costs as much as the rest of a term.
struct TaylorFactors {
    DoubleDouble sin[15];  // sin: 1 / ((2i) (2i + 1))
    DoubleDouble cos[15];  // cos: 1 / ((2i - 1) (2i))
};

constexpr TaylorFactors taylor_factors() {
    TaylorFactors f;
    for (int i = 1; i <= 14; ++i) {
        const double n = 2.0 * i;
        f.sin[i] = DoubleDouble{1.0, 0.0} / (n * (n + 1));
        f.cos[i] = DoubleDouble{1.0, 0.0} / ((n - 1) * n);
    }
    return f;
}

// cos and sin of x to about 106 bits, for |x| up to a few times pi: the quadrant taken
// off with pi/2 in double-double, then the Taylor series on |r| <= pi/4.
inline ComplexDD cos_sin(DoubleDouble x) {
    static constexpr TaylorFactors factors = taylor_factors();
    const double quadrant = std::nearbyint(x.hi / dd_half_pi.hi);
    const DoubleDouble r = x - dd_half_pi * quadrant;
    const DoubleDouble r2 = r * r;
    // sin r = r (1 - r^2/(2*3) (1 - r^2/(4*5) (...))), and cos alike; 14 terms each
    // leave under 1e-32 at pi/4.
    DoubleDouble s{1.0, 0.0};
    DoubleDouble c{1.0, 0.0};
    for (int i = 14; i >= 1; --i) {
        s = DoubleDouble{1.0, 0.0} - r2 * s * factors.sin[i];
        c = DoubleDouble{1.0, 0.0} - r2 * c * factors.cos[i];
    }
    s = s * r;
    const int q = static_cast<int>(std::fmod(quadrant, 4.0) + 4.0) % 4;
    switch (q) {
        case 0: return {c, s};
        case 1: return {-s, c};
        case 2: return {-c, -s};
        default: return {s, -c};
    }
}

}  // namespace analysis::internal
