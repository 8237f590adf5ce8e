#include "frontends/window/key_map.h"

#include <optional>

#include "platform/cp437.h"
#include "platform/pc_keys.h"

namespace frontends::window {

namespace {

enum class Held : std::uint8_t { plain, shift, ctrl, alt };

// The PC's keyboard driver looks at Alt first, then Ctrl, then Shift. Only the left Alt
// is Alt: the right one is AltGr on most layouts and types characters.
Held held_of(std::uint16_t modifiers) {
    if ((modifiers & KMOD_LALT) != 0) return Held::alt;
    if ((modifiers & KMOD_CTRL) != 0) return Held::ctrl;
    if ((modifiers & KMOD_SHIFT) != 0) return Held::shift;
    return Held::plain;
}

KeyResult bytes(std::initializer_list<std::uint8_t> codes) { return {KeyAction::bytes, codes}; }
KeyResult extended(std::uint8_t scan_code) { return bytes({0, scan_code}); }
KeyResult refused() { return bytes({static_cast<std::uint8_t>(vpc::refused_key)}); }

KeyResult from_table(vpc::PcKey key, Held held) {
    const vpc::ScanCodes& codes = scan_codes(key);
    switch (held) {
        case Held::plain: return extended(codes.plain);
        case Held::shift: return extended(codes.shift);
        case Held::ctrl: return extended(codes.ctrl);
        case Held::alt: return extended(codes.alt);
    }
    return refused();
}

std::optional<vpc::PcKey> function_or_cursor_key(SDL_Scancode scancode) {
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return static_cast<vpc::PcKey>(static_cast<int>(vpc::PcKey::f1) + (scancode - SDL_SCANCODE_F1));
    switch (scancode) {
        case SDL_SCANCODE_UP: return vpc::PcKey::up;
        case SDL_SCANCODE_DOWN: return vpc::PcKey::down;
        case SDL_SCANCODE_LEFT: return vpc::PcKey::left;
        case SDL_SCANCODE_RIGHT: return vpc::PcKey::right;
        case SDL_SCANCODE_HOME: return vpc::PcKey::home;
        case SDL_SCANCODE_END: return vpc::PcKey::end;
        case SDL_SCANCODE_PAGEUP: return vpc::PcKey::page_up;
        case SDL_SCANCODE_PAGEDOWN: return vpc::PcKey::page_down;
        case SDL_SCANCODE_INSERT: return vpc::PcKey::insert;
        case SDL_SCANCODE_DELETE: return vpc::PcKey::del;
        default: return std::nullopt;
    }
}

// The keypad's cursor functions, as the keys are marked when Num Lock is off.
std::optional<vpc::PcKey> keypad_cursor_key(SDL_Scancode scancode) {
    switch (scancode) {
        case SDL_SCANCODE_KP_8: return vpc::PcKey::up;
        case SDL_SCANCODE_KP_2: return vpc::PcKey::down;
        case SDL_SCANCODE_KP_4: return vpc::PcKey::left;
        case SDL_SCANCODE_KP_6: return vpc::PcKey::right;
        case SDL_SCANCODE_KP_7: return vpc::PcKey::home;
        case SDL_SCANCODE_KP_1: return vpc::PcKey::end;
        case SDL_SCANCODE_KP_9: return vpc::PcKey::page_up;
        case SDL_SCANCODE_KP_3: return vpc::PcKey::page_down;
        case SDL_SCANCODE_KP_0: return vpc::PcKey::insert;
        case SDL_SCANCODE_KP_PERIOD: return vpc::PcKey::del;
        default: return std::nullopt;
    }
}

// The PC's scan code of each key of the main block, by position: what Alt with the key
// gives (0 and this code), whatever the layout prints on it.
std::optional<std::uint8_t> main_block_scan_code(SDL_Scancode scancode) {
    static constexpr std::uint8_t letters[26] = {
        30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A .. M
        49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N .. Z
    };
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return letters[scancode - SDL_SCANCODE_A];
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0)
        return static_cast<std::uint8_t>(2 + (scancode - SDL_SCANCODE_1));
    switch (scancode) {
        case SDL_SCANCODE_MINUS: return 12;
        case SDL_SCANCODE_EQUALS: return 13;
        case SDL_SCANCODE_LEFTBRACKET: return 26;
        case SDL_SCANCODE_RIGHTBRACKET: return 27;
        case SDL_SCANCODE_SEMICOLON: return 39;
        case SDL_SCANCODE_APOSTROPHE: return 40;
        case SDL_SCANCODE_GRAVE: return 41;
        case SDL_SCANCODE_BACKSLASH: return 43;
        case SDL_SCANCODE_COMMA: return 51;
        case SDL_SCANCODE_PERIOD: return 52;
        case SDL_SCANCODE_SLASH: return 53;
        case SDL_SCANCODE_SPACE: return 57;
        default: return std::nullopt;
    }
}

// Alt with a key of the main block: letters and the punctuation keys give their scan
// code; the digit row and - = have codes of their own (120 to 131), as the BIOS has them.
KeyResult alt_with(SDL_Scancode scancode) {
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0)
        return extended(static_cast<std::uint8_t>(120 + (scancode - SDL_SCANCODE_1)));
    if (scancode == SDL_SCANCODE_MINUS) return extended(130);
    if (scancode == SDL_SCANCODE_EQUALS) return extended(131);
    if (scancode == SDL_SCANCODE_SPACE) return bytes({' '});
    if (const auto code = main_block_scan_code(scancode)) return extended(*code);
    return refused();
}

// Ctrl with a key of the main block gives the control character of the layout's key:
// Ctrl-A 1 ... Ctrl-Z 26, Ctrl-[ 27, Ctrl-\ 28, Ctrl-] 29, Ctrl-6 30, Ctrl-- 31,
// Ctrl-2 the 0 and 3 of Ctrl-@. Ctrl-C is the ordinary key 3.
KeyResult ctrl_with(SDL_Keycode keycode) {
    if (keycode >= SDLK_a && keycode <= SDLK_z)
        return bytes({static_cast<std::uint8_t>(keycode - SDLK_a + 1)});
    switch (keycode) {
        case SDLK_LEFTBRACKET: return bytes({27});
        case SDLK_BACKSLASH: return bytes({28});
        case SDLK_RIGHTBRACKET: return bytes({29});
        case SDLK_6: return bytes({30});
        case SDLK_MINUS: return bytes({31});
        case SDLK_2: return extended(3);
        case SDLK_SPACE: return bytes({' '});
        default: return refused();
    }
}

bool is_modifier_or_lock(SDL_Scancode scancode) {
    switch (scancode) {
        case SDL_SCANCODE_LCTRL:
        case SDL_SCANCODE_RCTRL:
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_RSHIFT:
        case SDL_SCANCODE_LALT:
        case SDL_SCANCODE_RALT:
        case SDL_SCANCODE_LGUI:
        case SDL_SCANCODE_RGUI:
        case SDL_SCANCODE_MODE:
        case SDL_SCANCODE_CAPSLOCK:
        case SDL_SCANCODE_NUMLOCKCLEAR:
        case SDL_SCANCODE_SCROLLLOCK: return true;
        default: return false;
    }
}

bool is_keypad_digit_or_point(SDL_Scancode scancode) {
    return (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_0) ||
           scancode == SDL_SCANCODE_KP_PERIOD;
}

}  // namespace

KeyResult map_key_press(SDL_Scancode scancode, SDL_Keycode keycode, std::uint16_t modifiers) {
    const Held held = held_of(modifiers);
    if (is_modifier_or_lock(scancode)) return {};

    if ((scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER) && held == Held::alt)
        return {KeyAction::toggle_fullscreen, {}};
    if (scancode == SDL_SCANCODE_F11 && held == Held::plain) return {KeyAction::toggle_fullscreen, {}};
    if (scancode == SDL_SCANCODE_F12 && held == Held::plain) return {KeyAction::open_report, {}};
    if (const auto key = function_or_cursor_key(scancode)) return from_table(*key, held);

    // Num Lock on, the keypad types digits and the point; Shift gives its cursor keys
    // back for the moment, as on the PC.
    if (is_keypad_digit_or_point(scancode)) {
        const bool digits = (modifiers & KMOD_NUM) != 0 && held == Held::plain;
        if (digits) return {KeyAction::text, {}};
        if (const auto key = keypad_cursor_key(scancode))
            return from_table(*key, held == Held::shift ? Held::plain : held);
        return refused();  // the middle 5 has no function of its own
    }

    switch (scancode) {
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: return bytes({static_cast<std::uint8_t>(held == Held::ctrl ? 10 : 13)});
        case SDL_SCANCODE_TAB:
            switch (held) {
                case Held::plain: return bytes({9});
                case Held::shift: return extended(15);
                case Held::ctrl: return extended(148);
                case Held::alt: return extended(165);
            }
            break;
        case SDL_SCANCODE_BACKSPACE:
            switch (held) {
                case Held::plain:
                case Held::shift: return bytes({8});
                case Held::ctrl: return bytes({127});
                case Held::alt: return extended(14);
            }
            break;
        case SDL_SCANCODE_ESCAPE: return held == Held::alt ? extended(1) : bytes({27});
        case SDL_SCANCODE_KP_DIVIDE:
        case SDL_SCANCODE_KP_MULTIPLY:
        case SDL_SCANCODE_KP_MINUS:
        case SDL_SCANCODE_KP_PLUS:
            if (held == Held::plain || held == Held::shift) return {KeyAction::text, {}};
            return refused();
        default: break;
    }

    if (main_block_scan_code(scancode)) {
        if (held == Held::alt) return alt_with(scancode);
        if (held == Held::ctrl) return ctrl_with(keycode);
        return {KeyAction::text, {}};
    }
    return refused();
}

std::vector<std::uint8_t> map_text(std::string_view utf8) {
    std::vector<std::uint8_t> codes;
    std::size_t at = 0;
    while (at < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[at]);
        const int length = lead < 0x80             ? 1
                           : (lead & 0xE0) == 0xC0 ? 2
                           : (lead & 0xF0) == 0xE0 ? 3
                           : (lead & 0xF8) == 0xF0 ? 4
                                                   : 0;
        char32_t c = 0;
        bool valid = length > 0 && at + static_cast<std::size_t>(length) <= utf8.size();
        if (valid) {
            c = length == 1 ? lead : lead & (0x7F >> length);
            for (int i = 1; i < length; ++i) {
                const auto next = static_cast<unsigned char>(utf8[at + i]);
                if ((next & 0xC0) != 0x80) valid = false;
                c = c << 6 | (next & 0x3F);
            }
        }
        at += valid ? static_cast<std::size_t>(length) : 1;
        std::optional<std::uint8_t> code;
        // Control characters never come as text; code page 437's pictures for 1 to 31
        // are not typed either: only the printable half and the letters above 127.
        if (valid && c >= 0x20 && c < 0x7F) code = static_cast<std::uint8_t>(c);
        for (int pc = 0x80; valid && !code && pc < 0x100; ++pc)
            if (vpc::cp437_to_unicode[pc] == c) code = static_cast<std::uint8_t>(pc);
        codes.push_back(code.value_or(static_cast<std::uint8_t>(vpc::refused_key)));
    }
    return codes;
}

}  // namespace frontends::window
