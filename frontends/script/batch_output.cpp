/*
 * Builds the CSV text in memory from two sources set side by side. The analysis of the whole run
 * of columns comes first, as an unwrapped phase depends on neighbouring columns; the loop then
 * evaluates H afresh for each column and joins it with that column's analysis entry.
 */
#include "frontends/script/batch_output.h"

#include <cmath>
#include <cstdint>

#include "analysis/analysis.h"
#include "analysis/number_text.h"
#include "host/fd_io.h"
#include "platform/runtime.h"
#include "program/plot/plot.h"
#include "program/response/response.h"

namespace frontends::script {
namespace {

// The shortest text that reads back as the same double, "nan" never "-nan", as the
// analysis files write numbers.
void append(std::string& out, double value) { out += analysis::exact_text(value); }
void append(std::string& out, int value) { host::append_number(out, value); }

}  // namespace

std::string response_csv(const FormCoefficients& coefficients, const FormCoefficients* analysed) {
    const FormCoefficients& source = analysed != nullptr ? *analysed : coefficients;
    const std::vector<analysis::Column> extra = analysis::analyse(source.A, source.B);
    std::string csv =
        analysed != nullptr
            ? "column,f_over_fN,magnitude,magnitude_row,phase_atan,phase_atan_row,magnitude_db_exact,"
              "phase_exact,phase_unwrapped_exact,group_delay_samples_exact\n"
            : "column,f_over_fN,magnitude,magnitude_row,phase_atan,phase_atan_row,magnitude_db,phase,"
              "phase_unwrapped,group_delay_samples\n";
    for (int k = 1; k <= analysis::columns; ++k) {
        const complex H = response(coefficients.A, coefficients.B, k);
        // Columns count from 1 but the vector from 0: k = 1 reads extra[0].
        const analysis::Column& column = extra[static_cast<std::size_t>(k - 1)];
        append(csv, k);
        csv += ',';
        // The divisor is a double so that k = 100 gives 0.25; an integer division would give 0 up
        // to k = 399.
        append(csv, k / 400.0);
        csv += ',';
        append(csv, std::sqrt(norm(H)));
        csv += ',';
        append(csv, magnitude_row(mag_of(H)));
        csv += ',';
        append(csv, std::atan(H.im / H.re));
        csv += ',';
        append(csv, phase_row(phase_of(H)));
        // This order must match the last four names in both headers.
        for (const double value :
             {column.magnitude_db, column.phase, column.unwrapped_phase, column.group_delay}) {
            csv += ',';
            append(csv, value);
        }
        csv += '\n';
    }
    return csv;
}

}  // namespace frontends::script
