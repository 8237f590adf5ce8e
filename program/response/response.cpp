#include "program/response/response.h"

#include <cmath>

namespace {

// pi as the plot has always used it, 5.4e-8 short of the true value: the curves'
// last columns (5.4e-8 instead of 0) depend on it.
constexpr double stored_pi = 3.1415926;
constexpr double columns_per_unit = 400.0;

// Magnitudes beyond this all lie far above the frame (y = 300 - 200 * 160 = -31700)
// and still fit the 16-bit int that line() takes, which 300 - 200 * m stops doing
// above about 165.3.
constexpr double mag_ceiling = 160.0;

// Where an undefined phase is drawn: y = 150 - 150 * 4.0 / 1.5707963 = -231.97, well
// above the frame, so a column without a phase leaves no pixel inside it.
constexpr double undefined_phase = 4.0;

}  // namespace

complex operator+(complex z1, complex z2) { return {z1.re + z2.re, z1.im + z2.im}; }

// Textbook division without scaling: the ten-character fields keep every coefficient
// below 1e10 and above 1e-9 in size, so norm() neither overflows nor underflows on
// anything the form can hold.
complex operator/(complex z1, complex z2) {
    const double n = norm(z2);
    const complex conj{z2.re, -z2.im};
    const complex p{z1.re * conj.re - z1.im * conj.im, z1.im * conj.re + z1.re * conj.im};
    return {p.re / n, p.im / n};
}

double norm(complex z) { return z.re * z.re + z.im * z.im; }

// Every column from scratch, in the order the sums have always run: no table, no
// recurrence, so each column's last bits match a direct evaluation.
complex response(const double A[11], const double B[11], int k) {
    const double v = k / columns_per_unit;
    complex NUM{A[0], 0.0};
    complex DEN{B[0], 0.0};
    for (int l = 1; l <= 10; ++l) {
        const double theta = (v * stored_pi) * l;
        const double c = std::cos(theta);
        const double s = std::sin(theta);
        NUM = NUM + complex{A[l] * c, -A[l] * s};
        DEN = DEN + complex{B[l] * c, -B[l] * s};
    }
    return NUM / DEN;
}

// The plot loops have no branch for a missing value, so the limits are settled here.
// A denominator that is 0 at every column (all fields blank, the start state) makes
// H = 0/0, and mag NaN; it goes to the ceiling like any huge magnitude, so every
// segment lies above the frame and a blank filter draws no curve. A pole that a
// column hits, or comes close to, gives a line up to the top edge, which is how any
// magnitude above 1.5 is shown.
double mag_of(complex H) {
    const double mag = std::sqrt(norm(H));
    return mag <= mag_ceiling ? mag : mag_ceiling;  // NaN fails the comparison too
}

// atan of imag/real, not atan2: the phase is drawn on (-pi/2, pi/2) and is meant to
// jump where the real part changes sign. A real part of 0 with an imaginary part
// gives atan(+-inf) = +-pi/2, on the frame's edge. 0/0 (H = 0, as with an all-zero
// numerator, or H itself undefined) has no phase: it is put above the frame, where
// nothing of it shows.
double phase_of(complex H) {
    const double real_part = H.re;
    const double imag_part = H.im;
    const double phase = std::atan(imag_part / real_part);
    return std::isnan(phase) ? undefined_phase : phase;
}
