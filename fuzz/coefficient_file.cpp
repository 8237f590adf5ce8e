// Coefficient files in every form they are read in (two lines, a lone line, brackets over
// lines, b = / a = statements, Octave's display, columns): what parses fits the form
// (one to eleven fields a column, each a number the form takes, its rounding told) and
// becomes keys; what does not gives a one-line error.
#include <cmath>
#include <string>
#include <string_view>

#include "frontends/common/coefficient_file.h"
#include "frontends/common/field_spelling.h"
#include "frontends/common/rounding_report.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const frontends::common::CoefficientsResult result =
        frontends::common::parse_coefficients("fuzz.txt", text);
    FUZZ_CHECK(result.coefficients.has_value() == result.error.empty());
    FUZZ_CHECK(result.error.find('\n') == std::string::npos);
    if (!result.coefficients) return 0;
    for (const auto* column : {&result.coefficients->numerator, &result.coefficients->denominator}) {
        FUZZ_CHECK(!column->empty() && column->size() <= 11);
        for (const frontends::common::Coefficient& c : *column) {
            FUZZ_CHECK(frontends::common::field_fault(c.field).empty());
            FUZZ_CHECK(std::isfinite(c.value));
            const double typed = frontends::common::field_value(c.field);
            FUZZ_CHECK(c.rounded == (typed != c.value));
            // The nearest of ten characters is never further off than half the last
            // decimal a field of that size can hold.
            FUZZ_CHECK(!c.rounded ||
                       std::fabs(typed - c.value) <= 0.5 * std::fmax(1.0, std::fabs(c.value)) + 1e-9);
        }
    }
    const auto keys = frontends::common::keys_of(*result.coefficients);
    // The keys are a key script's: written out, they read back the same.
    const auto again = frontends::common::parse_key_script(frontends::common::key_script_of(keys));
    FUZZ_CHECK(again.keys && *again.keys == keys);
    // What the rounding cost, told once the screen is back: any filter a file holds gives
    // lines of printable text, never a crash or a hang in the roots.
    if (const auto report = frontends::common::rounding_report(*result.coefficients)) {
        const std::string text = frontends::common::rounding_text(*report, "filtresp: ");
        for (const char c : text) FUZZ_CHECK(c == '\n' || (c >= 32 && c < 127));
    }
    return 0;
}
