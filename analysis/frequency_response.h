#pragma once
// The response on a dense grid from 0 to the Nyquist frequency, both ends included.
#include <vector>

#include "analysis/evaluate.h"
#include "analysis/filter.h"

namespace analysis {

inline constexpr int default_points = 1024;
inline constexpr int min_points = 2;
inline constexpr int max_points = 65536;

struct GridPoint {
    double f_over_fN = 0.0;        // the frequency over the Nyquist frequency, 0..1
    double w = 0.0;                // radians a sample, pi f/fN
    Value value;                   // H there
    double phase_unwrapped = 0.0;  // the phase plus the multiple of 2 pi that keeps each step
                                   // from the last defined point within pi; NaN where undefined
};

enum class Spacing {
    linear,       // f/fN = k / (points - 1)
    logarithmic,  // from 1 / (points - 1) to 1, evenly in log f: a log axis has no 0
};

// points: min_points..max_points (the caller checks).
std::vector<GridPoint> frequency_response(const Filter& filter, int points,
                                          Spacing spacing = Spacing::linear);

// Each point's phase taken on by whole turns so that no step between defined points is
// above pi. The turns are counted, not summed as angles: the unwrapped phase has one
// rounding, however far along the grid.
void unwrap(std::vector<GridPoint>& grid);

}  // namespace analysis
