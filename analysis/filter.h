#pragma once
// The filter the analysis looks at: H(z) = A(z^-1) / B(z^-1), the coefficients of z^0,
// z^-1, ... in that order, as many as the source has (the form's eleven, or a file's).
#include <vector>

namespace analysis {

struct Filter {
    std::vector<double> numerator;    // A: element l multiplies z^-l
    std::vector<double> denominator;  // B
};

// Where the polynomial is zero at every z: no coefficient, or every one 0.
bool all_zero(const std::vector<double>& coefficients);

}  // namespace analysis
