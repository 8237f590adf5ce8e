// The page's decisions, natively: browser keys as PC keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/web/dom_keys.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The table is the contract of pc_key_bytes: one browser key event goes in, and the bytes a PC
// program would read come out. A plain key is one byte, an extended key is 0 followed by a second
// byte, a key with no PC counterpart is 0xFF, and an event that types nothing by itself is an
// empty list.
TEST(DomKeys, BrowserKeysBecomePcKeys) {
    struct Case {
        const char* name;
        // Filled by position: what the key means, which physical key it is, then Shift, Ctrl and
        // Alt. Reordering DomKey's members would silently change what the cases below say.
        frontends::web::DomKey event;
        Bytes bytes;
    };
    // The function keys run in tens: F1 to F10 are 59 to 68, with Shift from 84, with Ctrl from
    // 94, with Alt from 104. So Ctrl-F10 is 94 + 9 = 103 and Alt-F5 is 104 + 4 = 108; F12 lies
    // outside these runs at 134.
    const Case cases[] = {
        {"a digit", {"1", "Digit1"}, {'1'}},
        {"a keypad digit with Num Lock", {"7", "Numpad7"}, {'7'}},
        {"the keypad's 7 without Num Lock is Home", {"Home", "Numpad7"}, {0, 71}},
        {"the plus sign, typed with Shift", {"+", "Equal", true}, {'+'}},
        {"F1", {"F1", "F1"}, {0, 59}},
        {"F10", {"F10", "F10"}, {0, 68}},
        {"F12", {"F12", "F12"}, {0, 134}},
        {"Shift-F1 has a code of its own", {"F1", "F1", true}, {0, 84}},
        {"Ctrl-F10", {"F10", "F10", false, true}, {0, 103}},
        {"Alt-F5", {"F5", "F5", false, false, true}, {0, 108}},
        {"Shift with a cursor key is the key", {"ArrowUp", "ArrowUp", true}, {0, 72}},
        {"Ctrl-Left", {"ArrowLeft", "ArrowLeft", false, true}, {0, 115}},
        {"Delete", {"Delete", "Delete"}, {0, 83}},
        {"Page Down", {"PageDown", "PageDown"}, {0, 81}},
        {"Enter", {"Enter", "Enter"}, {13}},
        {"the keypad's Enter", {"Enter", "NumpadEnter"}, {13}},
        {"Ctrl-Enter is line feed", {"Enter", "Enter", false, true}, {10}},
        {"Tab", {"Tab", "Tab"}, {9}},
        {"Shift-Tab", {"Tab", "Tab", true}, {0, 15}},
        {"Backspace", {"Backspace", "Backspace"}, {8}},
        {"Escape", {"Escape", "Escape"}, {27}},
        {"Ctrl-C is the PC's 3, not an interrupt", {"c", "KeyC", false, true}, {3}},
        {"Ctrl-A", {"a", "KeyA", false, true}, {1}},
        {"Ctrl-Space is NUL", {" ", "Space", false, true}, {0, 3}},
        {"Alt-A by its place on the keyboard", {"a", "KeyA", false, false, true}, {0, 30}},
        // A layout that puts another letter there still gives the key's own scan code.
        {"Alt-Q on an AZERTY A key", {"a", "KeyQ", false, false, true}, {0, 16}},
        {"Alt-M", {"m", "KeyM", false, false, true}, {0, 50}},
        {"Alt-1", {"1", "Digit1", false, false, true}, {0, 120}},
        {"Alt-0", {"0", "Digit0", false, false, true}, {0, 129}},
        {"AltGr (Ctrl and Alt) types its character", {"@", "KeyQ", false, true, true}, {'@'}},
        {"a letter of code page 437", {"\xC3\xA9", "KeyE"}, {0x82}},
        {"a letter code page 437 lacks", {"\xC5\x93", "KeyO"}, {0xFF}},
        {"an emoji", {"\xF0\x9F\x98\x80", ""}, {0xFF}},
        {"a key the PC lacks", {"ContextMenu", "ContextMenu"}, {0xFF}},
        {"F13", {"F13", "F13"}, {0xFF}},
        {"Shift alone", {"Shift", "ShiftLeft", true}, {}},
        {"a dead accent waits for its letter", {"Dead", "BracketLeft"}, {}},
        {"an input method at work", {"Process", "KeyA"}, {}},
    };
    for (const auto& c : cases) {
        // Names the case in a failure message, since the loop goes on after a mismatch.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frontends::web::pc_key_bytes(c.event), c.bytes);
    }
}

}  // namespace
