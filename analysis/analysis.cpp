/*
 * Evaluates the filter at 400 points, unwraps the phase over the whole grid at once, then copies
 * four figures a point into the columns.
 */
#include "analysis/analysis.h"

#include "analysis/frequency_response.h"

namespace analysis {

std::vector<Column> analyse(const double A[11], const double B[11]) {
    const Filter filter{{A, A + 11}, {B, B + 11}};
    std::vector<GridPoint> grid(columns);
    // Starting at 1 leaves out w = 0; k = 400 lands on w = pi.
    for (int k = 1; k <= columns; ++k) {
        GridPoint& p = grid[static_cast<std::size_t>(k - 1)];
        p.value = evaluate(filter, grid_frequency(k, columns));
    }
    unwrap(grid);
    std::vector<Column> result(columns);
    for (std::size_t i = 0; i < grid.size(); ++i)
        result[i] = {grid[i].value.magnitude_db, grid[i].value.phase, grid[i].phase_unwrapped,
                     grid[i].value.group_delay};
    return result;
}

}  // namespace analysis
