/*
 * Turns one browser key press into the bytes a PC keyboard would give the program. pc_key_bytes
 * tries its cases in order: keys that are no press of their own, named keys through their scan
 * codes, then Enter, Tab, Backspace and Escape, and last single characters. Those go by modifier:
 * Alt alone by the physical key, Ctrl alone to a control code, the rest to their CP437 code.
 * Nothing is kept between calls.
 */
#include "frontends/web/dom_keys.h"

#include <array>
#include <cstddef>
#include <optional>

#include "platform/cp437.h"
#include "platform/pc_keys.h"

namespace frontends::web {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct NamedKey {
    std::string_view dom_name;
    vpc::PcKey key;
};

constexpr std::array<NamedKey, 22> named_keys = {{
    {"F1", vpc::PcKey::f1},          {"F2", vpc::PcKey::f2},
    {"F3", vpc::PcKey::f3},          {"F4", vpc::PcKey::f4},
    {"F5", vpc::PcKey::f5},          {"F6", vpc::PcKey::f6},
    {"F7", vpc::PcKey::f7},          {"F8", vpc::PcKey::f8},
    {"F9", vpc::PcKey::f9},          {"F10", vpc::PcKey::f10},
    {"F11", vpc::PcKey::f11},        {"F12", vpc::PcKey::f12},
    {"ArrowUp", vpc::PcKey::up},     {"ArrowDown", vpc::PcKey::down},
    {"ArrowLeft", vpc::PcKey::left}, {"ArrowRight", vpc::PcKey::right},
    {"Home", vpc::PcKey::home},      {"End", vpc::PcKey::end},
    {"PageUp", vpc::PcKey::page_up}, {"PageDown", vpc::PcKey::page_down},
    {"Insert", vpc::PcKey::insert},  {"Delete", vpc::PcKey::del},
}};

// Keys that only change the next key, or wait for it (a dead accent, an input method).
constexpr std::array<std::string_view, 15> no_key_of_their_own = {
    "Shift", "Control", "Alt",     "AltGraph", "Meta",   "CapsLock", "NumLock", "ScrollLock",
    "Dead",  "Process", "Compose", "Fn",       "FnLock", "OS",       "Super",
};

// Alt with a letter gives 0 and the letter key's scan code, by its place on the keyboard.
constexpr std::string_view alt_letter_rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
// The scan code of each row's first letter; the codes run on along a row, so KeyS, at index 1 of
// the second row, is 30 + 1 = 31.
constexpr std::uint8_t alt_letter_row_start[] = {16, 30, 44};

// Decodes UTF-8 that must be exactly one character. "é" is C3 A9: the lead gives 3, and 3 * 64 +
// 0x29 is 233, U+00E9.
std::optional<char32_t> single_code_point(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 1;
    char32_t value = lead;
    if (lead >= 0xF0) {
        length = 4;
        value = lead & 0x07;
    } else if (lead >= 0xE0) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xC0) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0x80) {
        return std::nullopt;
    }
    // This is what tells a typed character from a key's name: "ContextMenu" starts with a one-byte
    // character but is 11 bytes long.
    if (text.size() != length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
        value = (value << 6) | (byte(i) & 0x3F);
    }
    return value;
}

Bytes extended(std::uint8_t scan_code) { return {0, scan_code}; }

// Goes by the physical key, since Alt can change the character a layout types, while the code
// stays "KeyA".
Bytes alt_character(std::string_view code) {
    if (code.size() == 4 && code.starts_with("Key")) {
        for (std::size_t row = 0; row < 3; ++row) {
            const std::size_t at = alt_letter_rows[row].find(code[3]);
            if (at != std::string_view::npos)
                return extended(static_cast<std::uint8_t>(alt_letter_row_start[row] + at));
        }
    }
    // Alt with 1 .. 9, 0 is 120 .. 129, then - and = (131).
    if (code.size() == 6 && code.starts_with("Digit")) {
        const int digit = code[5] - '0';
        return extended(static_cast<std::uint8_t>(digit == 0 ? 129 : 119 + digit));
    }
    if (code == "Minus") return extended(130);
    if (code == "Equal") return extended(131);
    return {vpc::refused_key};
}

// Letters give 1 to 26 in either case, so Shift or Caps Lock makes no difference: Ctrl-C is 3 both
// ways.
Bytes ctrl_character(char32_t c) {
    if (c >= 'a' && c <= 'z') return {static_cast<std::uint8_t>(c - 'a' + 1)};
    if (c >= 'A' && c <= 'Z') return {static_cast<std::uint8_t>(c - 'A' + 1)};
    switch (c) {
        case '[': return {27};
        case '\\': return {28};
        case ']': return {29};
        case '^':
        case '6': return {30};
        case '-':
        case '_': return {31};
        // Ctrl-2 (Ctrl-@) is the PC's NUL key, 0 and 3; Ctrl-Space gives the same.
        case '@':
        case '2':
        case ' ': return extended(3);
        default: return {vpc::refused_key};
    }
}

// Alt is tested before Ctrl, and Ctrl before Shift, so with several held the first of them
// decides. No value means the key is none of these four.
std::optional<Bytes> control_key(const DomKey& e) {
    if (e.key == "Enter") return e.alt ? extended(28) : Bytes{static_cast<std::uint8_t>(e.ctrl ? 10 : 13)};
    if (e.key == "Tab") {
        if (e.alt) return extended(165);
        if (e.ctrl) return extended(148);
        return e.shift ? extended(15) : Bytes{9};
    }
    if (e.key == "Backspace")
        return e.alt ? extended(14) : Bytes{static_cast<std::uint8_t>(e.ctrl ? 127 : 8)};
    if (e.key == "Escape") return e.alt ? extended(1) : Bytes{27};
    return std::nullopt;
}

}  // namespace

Bytes pc_key_bytes(const DomKey& e) {
    // Must come first: these names are longer than one character and would otherwise end as the
    // refused key.
    for (const std::string_view name : no_key_of_their_own)
        if (e.key == name) return {};

    for (const NamedKey& named : named_keys) {
        if (e.key != named.dom_name) continue;
        const vpc::ScanCodes& codes = vpc::scan_codes(named.key);
        // Here Ctrl with Alt counts as Alt; the AltGr reading below is for characters only.
        if (e.alt) return extended(codes.alt);
        if (e.ctrl) return extended(codes.ctrl);
        return extended(e.shift ? codes.shift : codes.plain);
    }
    if (auto control = control_key(e)) return *control;

    const std::optional<char32_t> c = single_code_point(e.key);
    if (!c) return {vpc::refused_key};  // a named key the PC lacks: ContextMenu, F13, media keys

    // Ctrl and Alt together are AltGr on many layouts: the key is the character it typed.
    if (e.alt && !e.ctrl) return alt_character(e.code);
    if (e.ctrl && !e.alt) return ctrl_character(*c);
    // The search starts at 32 because lower bytes would reach the program as control codes, and
    // leaves out 127, which is Ctrl-Backspace. "é" is found at 130; a character outside CP437,
    // such as the euro sign, is refused.
    for (int code = 32; code < 256; ++code)
        if (code != 127 && vpc::cp437_to_unicode[static_cast<std::size_t>(code)] == *c)
            return {static_cast<std::uint8_t>(code)};
    return {vpc::refused_key};
}

}  // namespace frontends::web
