/*
 * Steps the filter's difference equation through a unit impulse and then a constant one, feeding
 * back double-double outputs and rounding only the values it returns.
 */
#include "analysis/time_response.h"

#include <limits>

#include "analysis/double_double.h"

namespace analysis {

using internal::DoubleDouble;

namespace {

std::vector<double> respond(const Filter& filter, const std::vector<double>& x) {
    const std::size_t n = x.size();
    std::vector<double> y(n, std::numeric_limits<double>::quiet_NaN());
    // With no b_0 to divide by, y goes back as filled.
    if (filter.denominator.empty() || filter.denominator[0] == 0.0) return y;
    std::vector<DoubleDouble> exact(n);
    const double b0 = filter.denominator[0];
    for (std::size_t i = 0; i < n; ++i) {
        DoubleDouble sum;
        for (std::size_t l = 0; l < filter.numerator.size() && l <= i; ++l)
            sum = sum + internal::two_prod(filter.numerator[l], x[i - l]);
        // Feeds back unrounded outputs; l <= i drops terms before n = 0. For A = {1}, B = {1,
        // -0.5} an impulse gives 1, 0.5, 0.25.
        for (std::size_t l = 1; l < filter.denominator.size() && l <= i; ++l)
            sum = sum - exact[i - l] * filter.denominator[l];
        exact[i] = sum / b0;
        y[i] = exact[i].hi;
    }
    return y;
}

}  // namespace

TimeResponse time_response(const Filter& filter, int samples) {
    const std::size_t n = static_cast<std::size_t>(samples);
    std::vector<double> impulse(n, 0.0);
    // Needs samples >= 1, or there is no element 0.
    impulse[0] = 1.0;
    return {respond(filter, impulse), respond(filter, std::vector<double>(n, 1.0))};
}

}  // namespace analysis
