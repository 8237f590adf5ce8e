#include "analysis/number_text.h"

#include <charconv>
#include <cmath>

namespace analysis {

std::string exact_text(double value) {
    if (std::isnan(value)) return "nan";
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return {digits, end};
}

std::string short_text(double value, int digits) {
    if (std::isnan(value)) return "nan";
    if (value == 0.0) return "0";  // never "-0"
    char text[48];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits).ptr;
    return {text, end};
}

}  // namespace analysis
