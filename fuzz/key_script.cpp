// Key scripts: what parses is written back by key_script_of and reads back the same.
#include <string_view>

#include "frontends/common/key_script.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const frontends::common::KeyScriptResult result = frontends::common::parse_key_script(text);
    FUZZ_CHECK(result.keys.has_value() == result.error.empty());
    if (!result.keys) return 0;
    const frontends::common::KeyScriptResult again =
        frontends::common::parse_key_script(frontends::common::key_script_of(*result.keys));
    FUZZ_CHECK(again.keys && *again.keys == *result.keys);
    return 0;
}
