#pragma once
// A browser's keydown event as PC key bytes: what the page hands the machine for each key
// it keeps (the shortcuts it leaves to the browser never get here). Decisions only: the
// event arrives as its DOM key and code values and the modifiers.
#include <cstdint>
#include <string_view>
#include <vector>

namespace frontends::web {

struct DomKey {
    std::string_view key;   // KeyboardEvent.key: "a", "F10", "ArrowUp", "é", ...
    std::string_view code;  // KeyboardEvent.code: the physical key, "KeyA", "Digit1", ...
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// The bytes of one key press: a character code, or 0 and a scan code. Empty for keys that
// are no key press of their own on a PC (a modifier alone, a dead key before its letter).
// A key the PC has no code for is the refused key.
std::vector<std::uint8_t> pc_key_bytes(const DomKey& event);

}  // namespace frontends::web
