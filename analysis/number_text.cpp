#include "analysis/number_text.h"

#include <cmath>
#include <version>

#include "host/float_chars.h"

namespace analysis {

std::string exact_text(double value) {
    if (std::isnan(value)) return "nan";
    char digits[32];
#if defined(__cpp_lib_to_chars)
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return {digits, end};
#else
    // The web page's C++ library has no shortest form: the fewest of 15, 16 and 17
    // significant digits that read back as the same double.
    for (int precision = 15;; ++precision) {
        const auto end = host::double_to_chars(digits, digits + sizeof digits, value,
                                               std::chars_format::general, precision)
                             .ptr;
        double back = 0.0;
        host::double_from_chars(digits, end, back);
        if (back == value || precision == 17) return {digits, end};
    }
#endif
}

std::string short_text(double value, int digits) {
    if (std::isnan(value)) return "nan";
    if (value == 0.0) return "0";  // never "-0"
    char text[48];
    const auto end =
        host::double_to_chars(text, text + sizeof text, value, std::chars_format::general, digits).ptr;
    return {text, end};
}

}  // namespace analysis
