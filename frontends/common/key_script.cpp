#include "frontends/common/key_script.h"

#include <array>
#include <charconv>
#include <optional>
#include <string>

#include "platform/pc_keys.h"

namespace frontends::common {
namespace {

// Keys with a character code of their own; the extended keys come from the PC's table.
struct CharacterKey {
    std::string_view name;
    std::uint8_t code;
};

constexpr std::array<CharacterKey, 5> character_keys{{
    {"Enter", 13},
    {"Tab", 9},
    {"Bksp", 8},
    {"Esc", 27},
    {"Space", 32},
}};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::optional<Key> named_key(std::string_view token) {
    for (const vpc::ScanCodes& key : vpc::scan_code_table)
        if (same_ignoring_case(token, key.name)) return Key{0, key.plain};
    for (const CharacterKey& key : character_keys)
        if (same_ignoring_case(token, key.name)) return Key{key.code};
    return std::nullopt;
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

        if (const std::optional<Key> named = named_key(token)) {
            keys.push_back(*named);
            continue;
        }

        if (token[0] == '#') {
            // Digits only: from_chars alone would accept "#12x" as 12.
            const std::string_view digits = token.substr(1);
            unsigned value = 0;
            const auto [rest, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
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
    return {std::move(keys), {}};
}

namespace {

// Runs of these are joined into one token: no key name is made of them, so the token
// reads back as the same characters.
bool joins(std::uint8_t c) { return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-'; }

std::string raw_byte(std::uint8_t byte) {
    char token[5] = {'#'};
    const auto end = std::to_chars(token + 1, token + sizeof token, byte).ptr;
    return std::string(token, end);
}

std::string token_of(const Key& key) {
    if (key.size() == 2 && key[0] == 0) {
        for (const vpc::ScanCodes& named : vpc::scan_code_table)
            if (named.plain == key[1]) return std::string(named.name);
        return raw_byte(0) + " " + raw_byte(key[1]);
    }
    std::string token;
    for (std::size_t i = 0; i < key.size(); ++i) {
        const std::uint8_t byte = key[i];
        std::string one;
        for (const CharacterKey& named : character_keys)
            if (key.size() == 1 && named.code == byte) one = named.name;
        // A lone letter is no key name either, but '#' would start a raw byte.
        if (one.empty())
            one = byte > 32 && byte < 127 && byte != '#' ? std::string(1, char(byte)) : raw_byte(byte);
        token += (i == 0 ? "" : " ") + one;
    }
    return token;
}

}  // namespace

std::string key_script_of(const std::vector<Key>& keys) {
    std::string script;
    bool joining = false;
    for (const Key& key : keys) {
        const bool joinable = key.size() == 1 && joins(key[0]);
        if (!script.empty() && !(joining && joinable)) script += ' ';
        script += token_of(key);
        joining = joinable;
    }
    return script;
}

}  // namespace frontends::common
