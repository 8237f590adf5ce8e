// Coefficient files: what parses fits the form (eleven fields a column, each a number the
// form takes) and becomes keys; what does not gives a one-line error.
#include <string_view>

#include "frontends/common/coefficient_file.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const frontends::common::CoefficientsResult result =
        frontends::common::parse_coefficients("fuzz.txt", text);
    FUZZ_CHECK(result.coefficients.has_value() == result.error.empty());
    FUZZ_CHECK(result.error.find('\n') == std::string::npos);
    if (!result.coefficients) return 0;
    FUZZ_CHECK(result.coefficients->numerator.size() <= 11 && result.coefficients->denominator.size() <= 11);
    for (const auto* column : {&result.coefficients->numerator, &result.coefficients->denominator})
        for (const std::string& number : *column) FUZZ_CHECK(frontends::common::field_fault(number).empty());
    const auto keys = frontends::common::keys_of(*result.coefficients);
    // The keys are a key script's: written out, they read back the same.
    const auto again = frontends::common::parse_key_script(frontends::common::key_script_of(keys));
    FUZZ_CHECK(again.keys && *again.keys == keys);
    return 0;
}
