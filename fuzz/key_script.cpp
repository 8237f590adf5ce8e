// Key scripts: what parses is written back by key_script_of and reads back the same.
#include <string_view>

#include "frontends/common/key_script.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const frontend_common::KeyScriptResult result = frontend_common::parse_key_script(text);
    FUZZ_CHECK(result.keys.has_value() == result.error.empty());
    if (!result.keys) return 0;
    const frontend_common::KeyScriptResult again =
        frontend_common::parse_key_script(frontend_common::key_script_of(*result.keys));
    FUZZ_CHECK(again.keys && *again.keys == *result.keys);
    return 0;
}
