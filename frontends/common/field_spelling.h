#pragma once
// A coefficient as it can be typed into one of the form's fields: ten characters of
// digits, at most one point and a sign first, no exponent. The nearest such number to a
// value read elsewhere, spelled the shortest way.
#include <optional>
#include <string>

namespace frontends::common {

// The number of ten characters or fewer nearest to value, spelled as a person types it
// (".004824343", "-1.5703989", "12", "0"). None for a value whose nearest whole number
// already needs more than ten characters (from 9999999999.5 up, -999999999.5 down), and
// for infinities and NaN.
std::optional<std::string> field_spelling(double value);

// What the program reads back from a field holding this text (its atof).
double field_value(const std::string& field);

}  // namespace frontends::common
