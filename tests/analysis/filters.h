#pragma once
// Filters the analysis tests share: each a case the arithmetic or the root finding can
// get wrong.
#include <string>
#include <vector>

#include "analysis/filter.h"

namespace analysis::testing {

struct NamedFilter {
    std::string name;
    Filter filter;
    bool compare_scipy = false;  // where the analysis must be at least as close as scipy
};

inline std::vector<NamedFilter> accuracy_filters() {
    return {
        {"fir_moving_average", {{0.2, 0.2, 0.2, 0.2, 0.2}, {1.0}}},
        // (1 + z^-1)^4 exactly: a fourfold zero on the circle at Nyquist, hit by the grid
        {"fir_fourfold_zero", {{1, 4, 6, 4, 1}, {1}}},
        {"one_pole", {{1}, {1, -0.95}}},
        // scipy's butter(4, 0.2): the fourfold zero at -1 within the doubles' rounding
        {"butterworth_4",
         {{0.004824343357716231, 0.019297373430864923, 0.028946060146297387, 0.019297373430864923,
           0.004824343357716231},
          {1.0, -2.3695130071820376, 2.31398841441588, -1.0546654058785676, 0.18737949236818488}},
         true},
        // scipy's ellip(10, 0.5, 60, 0.3): zeros on the circle, poles close to it
        {"elliptic_10",
         {{0.005104890566181749, -0.012204812361345541, 0.027420845774700036, -0.03317114890769482,
           0.04303956481666451, -0.038675476192479186, 0.043039564816664544, -0.0331711489076948,
           0.027420845774700033, -0.012204812361345544, 0.005104890566181748},
          {1.0, -6.314262046159984, 20.050424990926743, -40.97253609465699, 59.06799679253605,
           -62.382020303201884, 48.740910900798866, -27.795090917259415, 11.086874398934269,
           -2.8035965619248113, 0.3442880392523595}},
         true},
        // poles at radius 0.9999, angle 0.3 pi: a peak of 80 dB between grid points
        {"poles_near_circle", {{1, 0, -1}, {1, -1.1755705045849463 * 0.9999, 0.9999 * 0.9999}}},
        {"unstable", {{1, 0.5}, {1, -1.1}}},
        {"numerator_zero", {{0, 0}, {1, -0.5}}},
        {"denominator_zero", {{1, 1}, {0, 0, 0}}},
        // (1 - 0.5 z^-1) over and under
        {"common_factor", {{1, 0.5, -0.5}, {1, -0.75, 0.125}}},
        {"delay_seven", {{0, 0, 0, 0, 0, 0, 0, 1}, {1}}},
    };
}

}  // namespace analysis::testing
