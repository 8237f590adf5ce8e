#pragma once
// SDL's key events as the PC's key codes. Decisions only: an event's fields in, bytes
// out, no window and no clock, so the whole table is tested without a display.
//
// Printable characters come from text input events, so the user's keyboard layout
// (and its dead keys, AltGr, compose) decides them; a key press only decides keys that
// have no character of their own: function and cursor keys, Enter, Tab, Backspace,
// Escape, and Ctrl or Alt with a key, by the physical key as the PC's scan codes are.
#include <SDL_keyboard.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace frontends::window {

enum class KeyAction : std::uint8_t {
    none,               // a modifier or lock alone, a dead key: nothing reaches the program
    text,               // the character arrives as a text input event
    bytes,              // the PC's codes, in bytes
    toggle_fullscreen,  // Alt+Enter, F11: the window's own
    open_report,        // F12: the analysis of the filter last plotted, in the desktop's browser
};

struct KeyResult {
    KeyAction action = KeyAction::none;
    std::vector<std::uint8_t> bytes;
    bool operator==(const KeyResult&) const = default;
};

// A key press: the physical key, the layout's key, the modifiers held (SDL's KMOD_ bits).
KeyResult map_key_press(SDL_Scancode scancode, SDL_Keycode keycode, std::uint16_t modifiers);

// A text input event's UTF-8: each character in code page 437, or the refused key for
// one the PC has not.
std::vector<std::uint8_t> map_text(std::string_view utf8);

}  // namespace frontends::window
