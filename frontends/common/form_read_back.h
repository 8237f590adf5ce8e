#pragma once
// The coefficients as the program reads them back from its form after F10, taken from a
// copy of the screen: what a front end analyses beside the classic plots.
#include "analysis/filter.h"
#include "platform/display.h"

namespace frontends::common {

struct FormCoefficients {
    double A[11] = {};  // z^0 .. z^-10
    double B[11] = {};
};

// Each field's ten cells, cut at a cell holding code 0, through the PC's atof.
FormCoefficients read_back(const vpc::TextScreen& form);

inline analysis::Filter filter_of(const FormCoefficients& c) { return {{c.A, c.A + 11}, {c.B, c.B + 11}}; }

}  // namespace frontends::common
