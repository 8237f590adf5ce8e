/*
 * Rebuilds both polynomials from the form's screen cells, one row for each power of z.
 */
#include "frontends/common/form_read_back.h"

#include "program/textui/form.h"

namespace frontends::common {
namespace {

// The form's cells read back as the program reads them (program/textui/form.h).
double field_at(const vpc::TextScreen& form, int column, int row) {
    // Only the character codes are taken; the conversion is left to field_value, so numbers match
    // the program's own atof.
    char str[form_field_cells];
    for (int i = 0; i < form_field_cells; ++i) str[i] = static_cast<char>(form.at(column + i, row).ch);
    return field_value(str);
}

}  // namespace

FormCoefficients read_back(const vpc::TextScreen& form) {
    FormCoefficients coefficients;
    // k is both row offset and power: z^-3 stands three rows below form_first_row.
    for (int k = 0; k <= 10; ++k) {
        coefficients.A[k] = field_at(form, form_numerator_column, form_first_row + k);
        coefficients.B[k] = field_at(form, form_denominator_column, form_first_row + k);
    }
    return coefficients;
}

}  // namespace frontends::common
