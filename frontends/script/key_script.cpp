/*
 * Parses type-ahead text into the list of keys to hand the program. The text is cut at blanks into
 * tokens, and each token is tried as a key name, then as a #NNN byte, then as plain characters,
 * one key each. The first token that fits none of these ends the parse with a message quoting it,
 * and the keys gathered so far are dropped.
 */
#include "frontends/script/key_script.h"

#include <array>
#include <charconv>

namespace script {
namespace {

struct NamedKey {
    std::string_view name;
    std::uint8_t code;  // the character code, or 0 for an extended key
    std::uint8_t scan;  // the scan code of an extended key
};

constexpr std::array<NamedKey, 27> named_keys{{
    {"F1", 0, 59},   {"F2", 0, 60},   {"F3", 0, 61},    {"F4", 0, 62},    {"F5", 0, 63},    {"F6", 0, 64},
    {"F7", 0, 65},   {"F8", 0, 66},   {"F9", 0, 67},    {"F10", 0, 68},   {"F11", 0, 133},  {"F12", 0, 134},
    {"Up", 0, 72},   {"Down", 0, 80}, {"Left", 0, 75},  {"Right", 0, 77}, {"Home", 0, 71},  {"End", 0, 79},
    {"PgUp", 0, 73}, {"PgDn", 0, 81}, {"Ins", 0, 82},   {"Del", 0, 83},   {"Enter", 13, 0}, {"Tab", 9, 0},
    {"Bksp", 8, 0},  {"Esc", 27, 0},  {"Space", 32, 0},
}};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Folds ASCII letters alone, so the result does not depend on the locale.
bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::string token_error(std::string_view token, std::string_view why) {
    std::string message = "key script: '";
    message += token;
    message += "' ";
    message += why;
    return message;
}

}  // namespace

KeyScriptResult parse_key_script(std::string_view text) {
    std::vector<Key> keys;
    std::size_t at = 0;
    while (at < text.size()) {
        if (is_blank(text[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && !is_blank(text[end])) ++end;
        const std::string_view token = text.substr(at, end - at);
        at = end;

        // Names are tried first and in any case, so "up" is the arrow key; the two letters must be
        // written apart, as "u p".
        const NamedKey* named = nullptr;
        for (const auto& key : named_keys)
            if (same_ignoring_case(token, key.name)) named = &key;
        if (named) {
            // An extended key is two bytes, a zero and its scan code: F10 becomes 0, 68, while
            // Enter is the single byte 13.
            keys.push_back(named->code == 0 ? Key{0, named->scan} : Key{named->code});
            continue;
        }

        // A token that begins with # is never plain text; the character itself is written #35
        // there, though "a#" types both characters.
        if (token[0] == '#') {
            // Digits only: from_chars alone would accept "#12x" as 12.
            const std::string_view digits = token.substr(1);
            unsigned value = 0;
            const auto [rest, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            // At most three digits: "#007" is byte 7, "#0007" is refused here, and "#256" gets
            // through to the range test below.
            const bool all_digits = !digits.empty() && digits.size() <= 3 &&
                                    rest == digits.data() + digits.size() && failure == std::errc{};
            if (!all_digits || value > 255)
                return {std::nullopt, token_error(token, "is not a raw byte (#0 to #255)")};
            keys.push_back(Key{static_cast<std::uint8_t>(value)});
            continue;
        }

        for (const char c : token) {
            const auto byte = static_cast<unsigned char>(c);
            // The machine's keyboard speaks code page 437, not UTF-8: a typed byte above
            // 126 would arrive as some unrelated character, so it must be spelled #NNN.
            if (byte < 33 || byte > 126)
                return {std::nullopt, token_error(token, "has a character that cannot be typed; use #NNN")};
            keys.push_back(Key{byte});
        }
    }
    // Empty or blank text is no error: it gives an empty list.
    return {std::move(keys), {}};
}

}  // namespace script
