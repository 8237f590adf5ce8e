/*
 * Checks the two halves of the window's keyboard, map_key_press and map_text, as pure functions
 * that need no window. A key press is sorted into bytes for the PC program, an action of the
 * window itself, nothing, or a wait for the text that SDL reports separately. That text then goes
 * through map_text, which turns UTF-8 into code page 437. Both halves use the byte 0xFF for
 * something the PC cannot give, so a refused key still reaches the program as input.
 */
#include "frontends/window/key_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace frontends::window {
namespace {

using Bytes = std::vector<std::uint8_t>;

KeyResult pc(Bytes bytes) { return {KeyAction::bytes, std::move(bytes)}; }
// The press gives no bytes of its own here; the character comes with SDL's text event. Giving
// bytes for both would type it twice.
const KeyResult text{KeyAction::text, {}};
// For keys such as Shift alone. It differs from refused below, which does hand the program a byte.
const KeyResult nothing{KeyAction::none, {}};
const KeyResult fullscreen{KeyAction::toggle_fullscreen, {}};
const KeyResult refused = pc({0xFF});

// Each row is one press: the physical key, the layout's key, the modifiers held, and the result.
// The last byte of an extended pair and the choice between window and PC depend on the modifiers.
TEST(KeyMap, KeyPressesBecomePcKeys) {
    struct Case {
        const char* name;
        // The position on the keyboard, whatever the layout. Alt combinations go by it, so
        // AZERTY's A, which sits on Q, gives Alt-Q's 16.
        SDL_Scancode scancode;
        // What the layout puts on that key. Ctrl combinations go by it, so the same AZERTY key
        // gives Ctrl-A's 1.
        SDL_Keycode keycode;
        std::uint16_t modifiers;
        KeyResult expected;
    };
    // Function keys count up from a base for each modifier: 59 plain, 84 with Shift, 94 with Ctrl,
    // 104 with Alt, so Alt-F10 is 104 + 9 = 113. Alt wins over Ctrl when both are held. Plain F11
    // and F12 belong to the window, and Shift passes them on as 135 and 136. On the keypad, digits
    // wait for their text with Num Lock on and act as cursor keys with it off; Shift turns that
    // round for the moment.
    const Case cases[] = {
        {"a letter waits for its text", SDL_SCANCODE_A, SDLK_a, KMOD_NONE, text},
        {"Shift with a letter too", SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, text},
        {"a digit, Caps Lock on", SDL_SCANCODE_1, SDLK_1, KMOD_CAPS, text},
        {"AltGr types characters, not Alt", SDL_SCANCODE_Q, SDLK_q, KMOD_RALT, text},
        {"F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, pc({0, 59})},
        {"F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, pc({0, 68})},
        {"F12 is the window's report", SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE, {KeyAction::open_report, {}}},
        {"Shift-F12 is the PC's", SDL_SCANCODE_F12, SDLK_F12, KMOD_LSHIFT, pc({0, 136})},
        {"Shift-F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_RSHIFT, pc({0, 84})},
        {"Ctrl-F1, which no terminal sends", SDL_SCANCODE_F1, SDLK_F1, KMOD_LCTRL, pc({0, 94})},
        {"Alt-F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_LALT, pc({0, 113})},
        {"Ctrl-Alt-F1 is Alt's", SDL_SCANCODE_F1, SDLK_F1, KMOD_LALT | KMOD_LCTRL, pc({0, 104})},
        {"F11 is the window's full screen", SDL_SCANCODE_F11, SDLK_F11, KMOD_NONE, fullscreen},
        {"Shift-F11 is the PC's", SDL_SCANCODE_F11, SDLK_F11, KMOD_LSHIFT, pc({0, 135})},
        {"Alt+Enter is full screen", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, fullscreen},
        {"Up", SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, pc({0, 72})},
        {"Shift-Up is Up", SDL_SCANCODE_UP, SDLK_UP, KMOD_LSHIFT, pc({0, 72})},
        {"Ctrl-Left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LCTRL, pc({0, 115})},
        {"Alt-Down", SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_LALT, pc({0, 160})},
        {"Home", SDL_SCANCODE_HOME, SDLK_HOME, KMOD_NONE, pc({0, 71})},
        {"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, pc({0, 83})},
        {"Ctrl-Page Down", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_RCTRL, pc({0, 118})},
        {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, pc({13})},
        {"Ctrl-Enter is line feed", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LCTRL, pc({10})},
        {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM, pc({13})},
        {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, pc({9})},
        {"Shift-Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, pc({0, 15})},
        {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, pc({8})},
        {"Ctrl-Backspace is DEL", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_LCTRL, pc({127})},
        {"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, pc({27})},
        {"Ctrl-C is the key 3, not an interrupt", SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, pc({3})},
        {"Ctrl-A", SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL, pc({1})},
        {"Ctrl by the layout's letter (AZERTY's A sits on Q)", SDL_SCANCODE_Q, SDLK_a, KMOD_LCTRL, pc({1})},
        {"Ctrl-[ is Escape", SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, KMOD_LCTRL, pc({27})},
        {"Ctrl-2 is Ctrl-@, the 0 and 3", SDL_SCANCODE_2, SDLK_2, KMOD_LCTRL, pc({0, 3})},
        {"Ctrl-Space is a space", SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_LCTRL, pc({32})},
        {"Ctrl-1 has no PC code", SDL_SCANCODE_1, SDLK_1, KMOD_LCTRL, refused},
        {"Alt-A, which a terminal cannot tell", SDL_SCANCODE_A, SDLK_a, KMOD_LALT, pc({0, 30})},
        {"Alt by position (AZERTY's A on Q is Alt-Q)", SDL_SCANCODE_Q, SDLK_a, KMOD_LALT, pc({0, 16})},
        {"Alt-X", SDL_SCANCODE_X, SDLK_x, KMOD_LALT, pc({0, 45})},
        {"Alt-1", SDL_SCANCODE_1, SDLK_1, KMOD_LALT, pc({0, 120})},
        {"Alt-0", SDL_SCANCODE_0, SDLK_0, KMOD_LALT, pc({0, 129})},
        {"Alt-=", SDL_SCANCODE_EQUALS, SDLK_EQUALS, KMOD_LALT, pc({0, 131})},
        {"Alt-Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_LALT, pc({0, 14})},
        {"keypad 8, Num Lock on, types 8", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, text},
        {"keypad 8, Num Lock off, is Up", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NONE, pc({0, 72})},
        {"Shift with keypad 4 is Left for the moment", SDL_SCANCODE_KP_4, SDLK_KP_4, KMOD_NUM | KMOD_LSHIFT,
         pc({0, 75})},
        {"Ctrl with keypad 6 is Ctrl-Right", SDL_SCANCODE_KP_6, SDLK_KP_6, KMOD_LCTRL, pc({0, 116})},
        {"keypad point, Num Lock off, is Delete", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NONE,
         pc({0, 83})},
        {"keypad 5 without Num Lock does nothing the PC can give", SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NONE,
         refused},
        {"keypad minus types itself", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, KMOD_NONE, text},
        {"Shift alone", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, nothing},
        {"Num Lock", SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, KMOD_NONE, nothing},
        {"the Windows key", SDL_SCANCODE_LGUI, SDLK_LGUI, KMOD_NONE, nothing},
        {"F13 has no PC counterpart", SDL_SCANCODE_F13, SDLK_F13, KMOD_NONE, refused},
        {"a media key", SDL_SCANCODE_AUDIOPLAY, SDLK_AUDIOPLAY, KMOD_NONE, refused},
        {"the menu key", SDL_SCANCODE_APPLICATION, SDLK_APPLICATION, KMOD_NONE, refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares the whole result, so a right action with wrong bytes fails too.
        EXPECT_EQ(map_key_press(c.scancode, c.keycode, c.modifiers), c.expected);
    }
}

// A text event may carry several characters, and they must come out in order, one byte for each
// character and 0xFF for one that code page 437 lacks.
TEST(KeyMap, TextBecomesCodePage437) {
    struct Case {
        const char* name;
        std::string utf8;
        Bytes expected;
    };
    // In the broken sequence C3 announces a second byte, but '1' is 0x31 and not in the range 0x80
    // to 0xBF. So C3 alone is refused and '1' is read afresh. The literal is split in two because
    // \xC31 would be taken as one hexadecimal number. The emoji takes four bytes in UTF-8 and
    // still gives a single 0xFF.
    const Case cases[] = {
        {"a digit", "1", {'1'}},
        {"the point and the signs", ".+-", {'.', '+', '-'}},
        {"a space", " ", {' '}},
        {"a letter of code page 437", "\u00e9", {0x82}},
        {"ü and ñ", "\u00fc\u00f1", {0x81, 0xA4}},
        {"the pound sign", "\u00a3", {0x9C}},
        {"a letter the PC has not", "\u0153", {0xFF}},
        {"an emoji is one refused key", "\U0001F600", {0xFF}},
        {"a broken sequence is refused, the rest kept",
         "\xC3"
         "1",
         {0xFF, '1'}},
        {"a composed word keeps its order", "a\u00e4b", {'a', 0x84, 'b'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(map_text(c.utf8), c.expected);
    }
}

}  // namespace
}  // namespace frontends::window
