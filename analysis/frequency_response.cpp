/*
 * Fills a grid with the filter's response and then makes the phase continuous along it.
 * frequency_response chooses the frequencies and leaves H to evaluate; unwrap runs once every
 * point has its phase, since each step is measured from the defined point before it.
 */
#include "analysis/frequency_response.h"

#include <cmath>
#include <numbers>

#include "analysis/double_double.h"

namespace analysis {

std::vector<GridPoint> frequency_response(const Filter& filter, int points, Spacing spacing) {
    std::vector<GridPoint> grid(static_cast<std::size_t>(points));
    const long long last = points - 1;
    for (long long k = 0; k <= last; ++k) {
        GridPoint& p = grid[static_cast<std::size_t>(k)];
        Frequency w;
        if (spacing == Spacing::linear) {
            p.f_over_fN = static_cast<double>(k) / static_cast<double>(last);
            w = grid_frequency(k, last);
        } else {
            // 10^(x) with x from -log10(last) to 0: the ends exact.
            const double decades = std::log10(static_cast<double>(last));
            p.f_over_fN =
                k == last
                    ? 1.0
                    : std::pow(10.0, -decades + decades * static_cast<double>(k) / static_cast<double>(last));
            // At k = 0 the power of ten may round off the end, so the quotient is written
            // directly: 1024 points start at 1/1023.
            if (k == 0) p.f_over_fN = 1.0 / static_cast<double>(last);
            const internal::DoubleDouble dd = internal::dd_pi * p.f_over_fN;
            w = {dd.hi, dd.lo};
        }
        p.w = w.hi;
        p.value = evaluate(filter, w);
    }
    unwrap(grid);
    return grid;
}

void unwrap(std::vector<GridPoint>& grid) {
    constexpr double two_pi = 2.0 * std::numbers::pi;
    constexpr internal::DoubleDouble dd_two_pi{2.0 * internal::dd_pi.hi, 2.0 * internal::dd_pi.lo};
    double previous = std::numeric_limits<double>::quiet_NaN();
    double turns = 0.0;
    for (GridPoint& p : grid) {
        const double phase = p.value.phase;
        // An undefined point leaves previous and turns alone, so the next defined one is compared
        // across the gap.
        if (std::isnan(phase)) {
            p.phase_unwrapped = phase;
            continue;
        }
        // From 3.0 to -3.0 the step is -6.0, about -0.95 of a turn, which rounds to -1; turns
        // becomes 1 and the result is about 3.283.
        if (!std::isnan(previous)) turns -= std::nearbyint((phase - previous) / two_pi);
        previous = phase;
        p.phase_unwrapped = (internal::DoubleDouble{phase, 0.0} + dd_two_pi * turns).hi;
    }
}

}  // namespace analysis
