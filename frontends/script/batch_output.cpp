#include "frontends/script/batch_output.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "analysis/analysis.h"
#include "platform/runtime.h"
#include "program/response/response.h"

namespace frontends::script {
namespace {

// Where the form's fields stand on the screen: the program reads them through a
// window at column 27, row 8, the numerator in its columns 1..10, the denominator in
// 21..30, one row per coefficient.
constexpr int numerator_column = 27;
constexpr int denominator_column = 47;
constexpr int first_row = 8;
constexpr int field_cells = 10;

double field_value(const vpc::TextScreen& form, int column, int row) {
    char text[field_cells + 1] = {};
    for (int i = 0; i < field_cells; ++i) {
        const std::uint8_t ch = form.at(column + i, row).ch;
        if (ch == 0) break;
        text[i] = static_cast<char>(ch);
    }
    return pc::atof(text);
}

// The plots' rows, truncated toward zero into a 16-bit int as they draw them.
int magnitude_row(double m) { return static_cast<std::int16_t>(300.0 - m * 200.0); }
int phase_row(double p) { return static_cast<std::int16_t>(150.0 - (p * 150.0) / 1.5707963); }

void append(std::string& out, double value) {
    if (std::isnan(value)) {
        out += "nan";  // never "-nan": the sign of a NaN means nothing here
        return;
    }
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

void append(std::string& out, int value) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

}  // namespace

FormCoefficients read_back(const vpc::TextScreen& form) {
    FormCoefficients coefficients;
    for (int k = 0; k <= 10; ++k) {
        coefficients.A[k] = field_value(form, numerator_column, first_row + k);
        coefficients.B[k] = field_value(form, denominator_column, first_row + k);
    }
    return coefficients;
}

std::string response_csv(const FormCoefficients& coefficients) {
    const std::vector<analysis::Column> extra = analysis::analyse(coefficients.A, coefficients.B);
    std::string csv =
        "column,f_over_fN,magnitude,magnitude_row,phase_atan,phase_atan_row,magnitude_db,phase,"
        "phase_unwrapped,group_delay_samples\n";
    for (int k = 1; k <= analysis::columns; ++k) {
        const complex H = response(coefficients.A, coefficients.B, k);
        const analysis::Column& column = extra[static_cast<std::size_t>(k - 1)];
        append(csv, k);
        csv += ',';
        append(csv, k / 400.0);
        csv += ',';
        append(csv, std::sqrt(norm(H)));
        csv += ',';
        append(csv, magnitude_row(mag_of(H)));
        csv += ',';
        append(csv, std::atan(H.im / H.re));
        csv += ',';
        append(csv, phase_row(phase_of(H)));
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
