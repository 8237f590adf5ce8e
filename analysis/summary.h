#pragma once
// What an engineer reads first about a filter: its gain at the ends of the band, its
// peak, where it is 3 dB down, the ripple in its pass band, and whether it is stable and
// minimum phase.
#include <optional>
#include <string>
#include <vector>

#include "analysis/filter.h"
#include "analysis/frequency_response.h"
#include "analysis/roots.h"

namespace analysis {

// Half the power: 10 log10 2 dB below the peak, what "-3 dB" stands for.
inline constexpr double half_power_db = 3.0102999566398120;

enum class Stability {
    stable,        // every pole inside the unit circle
    marginal,      // none outside, some on the circle (within the coefficients' rounding)
    unstable,      // a pole outside
    no_recursion,  // b_0 = 0: the difference equation has no y[n] to solve for
    undefined,     // B is all zero
};

struct Summary {
    bool defined = false;                      // B is not all zero
    double dc_gain_db = 0.0;                   // 20 log10 |H(1)|
    double nyquist_gain_db = 0.0;              // 20 log10 |H(-1)|
    double peak_gain_db = 0.0;                 // the largest 20 log10 |H| on 0..fN
    double peak_f_over_fN = 0.0;               // where
    std::vector<double> half_power_f_over_fN;  // where |H| crosses half_power_db below the peak
    // The pass band: where the gain is within half_power_db of the peak. Its ripple is
    // the peak less the lowest dip inside it; none where the gain has no dip there.
    std::optional<double> ripple_db;
    double largest_pole_radius = 0.0;
    Stability stability = Stability::undefined;
    bool minimum_phase = false;  // stable, and every zero strictly inside the circle
    int common_roots = 0;        // zeros that are also poles, counted with multiplicity
};

// grid: the linear frequency_response of the filter, whose neighbouring points bracket
// the extremes and crossings that are then found exactly.
Summary summarise(const Filter& filter, const PolesZeros& roots, const std::vector<GridPoint>& grid);

// The summary as lines of text, numbers in a locale-free form; with fs_hz > 0 the
// frequencies in Hz as well.
std::string summary_text(const Summary& summary, const PolesZeros& roots, double fs_hz);

}  // namespace analysis
