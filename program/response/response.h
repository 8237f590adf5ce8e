#pragma once
// The filter's response on the unit circle at one plot column, and its magnitude and
// phase. Pure functions.

// A pair of doubles with the plain textbook division: no scaling, no Smith's method.
struct complex {
    double re = 0.0;
    double im = 0.0;
};

complex operator+(complex z1, complex z2);
complex operator/(complex z1, complex z2);
double norm(complex z);

// H at plot column k (1..400) for the numerator A and denominator B, index l the
// coefficient of z^-l.
complex response(const double A[11], const double B[11], int k);

double mag_of(complex H);    // |H|, always finite: see response.cpp for the limits
double phase_of(complex H);  // atan(imag/real), always finite
