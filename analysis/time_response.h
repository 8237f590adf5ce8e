#pragma once
// The impulse and step responses, sample by sample from the difference equation
//   b_0 y[n] = a_0 x[n] + a_1 x[n-1] + ... - b_1 y[n-1] - b_2 y[n-2] - ...
// with x and y zero before n = 0, as lfilter computes them. The recursion runs in
// double-double, so a filter whose poles lie near the circle keeps its digits over the
// samples shown.
#include <vector>

#include "analysis/filter.h"

namespace analysis {

inline constexpr int default_samples = 64;
inline constexpr int max_samples = 65536;

struct TimeResponse {
    std::vector<double> impulse;  // x = 1, 0, 0, ...
    std::vector<double> step;     // x = 1, 1, 1, ...
};

// samples: 1..max_samples. With b_0 = 0 there is no y[n] to solve for: NaN throughout.
TimeResponse time_response(const Filter& filter, int samples);

}  // namespace analysis
