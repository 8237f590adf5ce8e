/*
 * Pins down how parse_key_script turns a text into keys, with two tables walked in a loop. Scripts
 * it must accept are compared with their complete list of keys; for those it must refuse, the
 * error has to quote the offending token and stay on one line.
 */
#include <gtest/gtest.h>

#include "frontends/script/key_script.h"

namespace {

using frontends::script::Key;
using frontends::script::parse_key_script;

TEST(KeyScript, TokensBecomeKeys) {
    struct Case {
        const char* name;
        const char* script;
        std::vector<Key> keys;
    };
    // A key with a character is one number; one without is 0 and a code, F1 to F10 being 59 to 68
    // but F11 and F12 133 and 134. "#0 #68" makes two keys, not the single F10 key {0, 68}.
    const Case cases[] = {
        {"function keys", "F1 F5 F10 F11 F12", {{0, 59}, {0, 63}, {0, 68}, {0, 133}, {0, 134}}},
        {"F2 to F9 in order", "F2 F9", {{0, 60}, {0, 67}}},
        {"cursor keys", "Up Down Left Right", {{0, 72}, {0, 80}, {0, 75}, {0, 77}}},
        {"editing keys",
         "Home End PgUp PgDn Ins Del",
         {{0, 71}, {0, 79}, {0, 73}, {0, 81}, {0, 82}, {0, 83}}},
        {"plain named keys", "Enter Tab Bksp Esc Space", {{13}, {9}, {8}, {27}, {32}}},
        {"names ignore case", "f10 ENTER pgdn", {{0, 68}, {13}, {0, 81}}},
        {"a number is typed character by character", "-1.5", {{'-'}, {'1'}, {'.'}, {'5'}}},
        // Only whole tokens are names: these are typed letter by letter.
        {"a name inside a word is typed", "F10x", {{'F'}, {'1'}, {'0'}, {'x'}}},
        {"F13 is not a key name", "F13", {{'F'}, {'1'}, {'3'}}},
        {"raw bytes", "#0 #68 #255 #007", {{0}, {68}, {255}, {7}}},
        {"any whitespace separates", " 1\tF10\r\nEnter\n", {{'1'}, {0, 68}, {13}}},
        {"the empty script", "  \n ", {}},
        {"the demo", "1 Down 1 Tab 1 F10", {{'1'}, {0, 80}, {'1'}, {9}, {'1'}, {0, 68}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = parse_key_script(c.script);
        // Whitespace alone is a success with an empty list, so keys must be set even then.
        ASSERT_TRUE(result.keys) << result.error;
        EXPECT_EQ(*result.keys, c.keys);
    }
}

TEST(KeyScript, BadTokensAreNamedInOneLine) {
    struct Case {
        const char* name;
        const char* script;
        const char* token;
    };
    // "#0001" is refused for its length although its value fits a byte; "#007" above is accepted.
    const Case cases[] = {
        {"raw byte above 255", "1 #256 2", "'#256'"},
        {"raw byte without digits", "#", "'#'"},
        {"raw byte with a letter", "#12x", "'#12x'"},
        {"raw byte with a sign", "#-1", "'#-1'"},
        {"raw byte of four digits", "#0001", "'#0001'"},
        {"UTF-8 letter", "1 \xC3\xA9t\xC3\xA9", "'\xC3\xA9t\xC3\xA9'"},
        {"control character", "a\x01", "'a\x01'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = parse_key_script(c.script);
        // One bad token leaves no keys at all, even between good ones as in "1 #256 2".
        EXPECT_FALSE(result.keys);
        EXPECT_NE(result.error.find(c.token), std::string::npos) << result.error;
        EXPECT_EQ(result.error.find('\n'), std::string::npos);
    }
}

}  // namespace
