#pragma once
// What a batch run writes besides the pictures: the coefficients as the program reads
// them from the form, and response.csv, one row per plot column.
#include <string>

#include "frontends/common/form_read_back.h"
#include "platform/display.h"

namespace frontends::script {

using common::FormCoefficients;
using common::read_back;

// The header line and 400 rows; the same bytes for the same coefficients anywhere.
//   column               plot column k, 1..400
//   f_over_fN            k / 400, the normalised frequency
//   magnitude            |H| as the magnitude plot evaluates it
//   magnitude_row        the row its curve is drawn at, in frame pixels (0 top, 300 = 0.0)
//   phase_atan           atan(Im H / Re H), the phase plot's value, in [-pi/2, pi/2]
//   phase_atan_row       its row in frame pixels (0 = 1.57, 150 = 0, 300 = -1.57)
//   magnitude_db         20 log10 |H|
//   phase                arg H in (-pi, pi]
//   phase_unwrapped      phase made continuous along the columns
//   group_delay_samples  -d(arg H)/dw, in samples
// "nan" where a value does not exist (H = 0/0, a phase of 0), "inf" and "-inf" for dB
// at a pole and a zero.
// analysed (--exact): the coefficient file's own values, for the last four columns,
// which are then called magnitude_db_exact ... group_delay_samples_exact.
std::string response_csv(const FormCoefficients& coefficients, const FormCoefficients* analysed = nullptr);

}  // namespace frontends::script
