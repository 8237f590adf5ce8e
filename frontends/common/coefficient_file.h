#pragma once
// Coefficient files, in the forms other tools write them. The numerator's coefficients
// for z^0, z^-1, ... and then the denominator's:
//   two lines of numbers (a lone line is an FIR filter's taps, its denominator 1);
//   numbers in any form strtod reads in the C locale, separated by blanks, commas,
//   semicolons or tabs, inside optional [ ] that may span lines (numpy's print),
//   optionally as array([...]);
//   b = [...] and a = [...] (also num/den, B/A, with or without ';'), in either order,
//   or Octave's display of them ("b =" above its numbers, "Columns 1 through 8:");
//   columns (numpy.savetxt of one array): more than two lines of one number each are
//   the taps, of two numbers each the numerator's and the denominator's columns;
//   '#' and '%' start a comment, "..." continues a line, a UTF-8 BOM and CRLF are taken.
// At most eleven a polynomial; beyond that only zeros, as tools pad the shorter one.
// Each becomes the keys a person would type into the form.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/common/key_script.h"

namespace frontends::common {

struct Coefficient {
    double value = 0.0;    // the file's own
    std::string field;     // what is typed into its field; fits ten characters
    bool rounded = false;  // the program reads the field back as another value
};

struct Coefficients {
    std::vector<Coefficient> numerator;  // z^0 first, one to eleven
    std::vector<Coefficient> denominator;

    int rounded_count() const;
};

struct CoefficientsResult {
    std::optional<Coefficients> coefficients;
    std::string error;  // one line: the line number and the number or what is missing
};

// name appears in the error; text is the file's content.
CoefficientsResult parse_coefficients(std::string_view name, std::string_view text);

// Why a number does not fit a field as written, empty when it does: at most ten
// characters, digits with one point, a sign only first, as the form takes them.
std::string field_fault(std::string_view number);

// Typed from the form's start (the numerator field of z^0): each field, Down to the
// next row, Tab to the denominator column.
std::vector<Key> keys_of(const Coefficients& coefficients);

}  // namespace frontends::common
