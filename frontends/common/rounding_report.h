#pragma once
// What typing a coefficient file into ten-character fields cost: how many values changed,
// how far the response moved, where the poles went, and whether the typed filter is
// still the filter (stable where the file's was, a numerator and a denominator at all).
// Said on stderr once the screen is back, and in a batch run's summary.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/filter.h"
#include "frontends/common/coefficient_file.h"

namespace frontends::common {

// The file's own values, and the values the program reads back from the fields.
analysis::Filter exact_filter(const Coefficients& coefficients);
analysis::Filter typed_filter(const Coefficients& coefficients);

struct RoundingReport {
    int rounded = 0;
    int coefficients = 0;  // the file's, the FIR filter's denominator 1 not counted
    // Over analysis' dense grid of 0..fN, where both filters have a finite gain:
    double largest_change_db = 0.0;  // |dB typed - dB exact|, the largest
    double largest_change_f_over_fN = 0.0;
    // The same within the exact filter's pass band: its gain within 3 dB of the highest
    // on the grid.
    double pass_band_change_db = 0.0;
    double exact_pole_radius = 0.0;  // 0 without poles
    double typed_pole_radius = 0.0;
    std::vector<std::string> warnings;  // a line each, what the rounding broke
};

// None when no value had to change.
std::optional<RoundingReport> rounding_report(const Coefficients& coefficients);

// The report as lines ("9 of 18 coefficients rounded ..."), each ending in '\n', numbers
// in a locale-free form, each line after prefix.
std::string rounding_text(const RoundingReport& report, std::string_view prefix = {});

}  // namespace frontends::common
