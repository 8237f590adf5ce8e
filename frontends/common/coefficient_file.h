#pragma once
// Coefficient files: the numerator's coefficients for z^0, z^-1, ... on one line and the
// denominator's on the next, separated by blanks or commas, '#' starting a comment, up
// to eleven each. They become the keys a person would type into the form.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/common/key_script.h"

namespace frontends::common {

struct Coefficients {
    std::vector<std::string> numerator;  // each as written; it fits a field
    std::vector<std::string> denominator;
};

struct CoefficientsResult {
    std::optional<Coefficients> coefficients;
    std::string error;  // one line: the line number and the number or what is missing
};

// name appears in the error; text is the file's content.
CoefficientsResult parse_coefficients(std::string_view name, std::string_view text);

// Why a number does not fit a field, empty when it does: at most ten characters, digits
// with one point, a sign only first, as the form takes them.
std::string field_fault(std::string_view number);

// Typed from the form's start (the numerator field of z^0): each number, Down to the
// next row, Tab to the denominator column.
std::vector<Key> keys_of(const Coefficients& coefficients);

}  // namespace frontends::common
