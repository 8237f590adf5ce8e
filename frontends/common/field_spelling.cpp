#include "frontends/common/field_spelling.h"

#include <cmath>

#include "host/float_chars.h"
#include "platform/runtime.h"

namespace frontends::common {
namespace {

constexpr std::size_t field_cells = 10;

// "0.500" -> ".5", "-0.25" -> "-.25", "12.000" -> "12", "-0.000" -> "0": the point and
// the zeros a field need not spend its cells on.
std::string shortest(std::string_view text) {
    if (text.find('.') != std::string_view::npos) {
        text.remove_suffix(text.size() - 1 - text.find_last_not_of('0'));
        if (text.back() == '.') text.remove_suffix(1);
    }
    const bool negative = text[0] == '-';
    std::string_view magnitude = text.substr(negative ? 1 : 0);
    if (magnitude.substr(0, 2) == "0.") magnitude.remove_prefix(1);
    if (magnitude == "0") return "0";
    return (negative ? "-" : "") + std::string(magnitude);
}

}  // namespace

std::optional<std::string> field_spelling(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    // Nine decimals down to none: each grid holds the coarser ones, so the first
    // rounding that fits is the nearest number that fits. A carry (9.999999999 to 10)
    // only shortens the spelling, so no finer grid is passed over wrongly.
    for (int decimals = 9; decimals >= 0; --decimals) {
        char digits[400];
        const auto end =
            host::double_to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
        if (end.ec != std::errc{}) return std::nullopt;
        const std::string text =
            shortest(std::string_view(digits, static_cast<std::size_t>(end.ptr - digits)));
        if (text.size() <= field_cells) return text;
    }
    return std::nullopt;
}

double field_value(const std::string& field) { return pc::atof(field.c_str()); }

}  // namespace frontends::common
