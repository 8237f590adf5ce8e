#pragma once
// Key scripts: what a person would type, written as whitespace-separated tokens. A key
// name (F10, Enter, Up, ...) is one key, `#NNN` is one raw byte, and any other token is
// typed character by character, so `1.5` is the three keys '1' '.' '5'.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace frontends::common {

// One key press as the machine receives it: a character code, or 0 and a scan code.
using Key = std::vector<std::uint8_t>;

struct KeyScriptResult {
    std::optional<std::vector<Key>> keys;
    std::string error;  // one line naming the token, when keys is empty
};

KeyScriptResult parse_key_script(std::string_view text);

// The keys as a key script that parse_key_script reads back to the same keys: names for
// the named keys, numbers and signs as typed, #NNN for the rest.
std::string key_script_of(const std::vector<Key>& keys);

}  // namespace frontends::common
