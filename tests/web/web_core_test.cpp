// The page's decisions, natively: browser keys as PC keys, and the colour monitor's
// picture of the text screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/web/dom_keys.h"
#include "frontends/web/monitor_picture.h"
#include "platform/fonts.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(DomKeys, BrowserKeysBecomePcKeys) {
    struct Case {
        const char* name;
        web::DomKey event;
        Bytes bytes;
    };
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
        SCOPED_TRACE(c.name);
        EXPECT_EQ(web::pc_key_bytes(c.event), c.bytes);
    }
}

// One row of a cell in the picture as text: '#' for the foreground colour, '.' for the
// background, '?' for anything else.
std::string cell_row(const vpc::Framebuffer& picture, int column, int row, int y, std::uint8_t fg,
                     std::uint8_t bg) {
    std::string text;
    for (int x = 0; x < web::cell_width_px; ++x) {
        const std::uint8_t c =
            picture.at((column - 1) * web::cell_width_px + x, (row - 1) * web::cell_height_px + y);
        text += c == fg ? '#' : c == bg ? '.' : '?';
    }
    return text;
}

std::string glyph_row(std::uint8_t ch, int y) {
    std::string text;
    for (int x = 0; x < 8; ++x) text += (vpc::font_8x16[ch][y] >> (7 - x)) & 1 ? '#' : '.';
    return text;
}

class MonitorPicture : public ::testing::Test {
protected:
    vpc::TextScreen screen;
    vpc::Framebuffer picture;
    void SetUp() override { screen.cursor_shape = vpc::CursorShape::hidden; }
};

TEST_F(MonitorPicture, IsNineDotsACellAndLineDrawingJoinsAcrossTheNinth) {
    screen.at(1, 1) = {0xC4, 0x1F};  // a horizontal line, white on blue
    screen.at(2, 1) = {'H', 0x1F};
    web::monitor_picture(screen, {}, picture);
    ASSERT_EQ(picture.width_px, 720);
    ASSERT_EQ(picture.height_px, 400);
    for (int y = 0; y < 16; ++y) {
        SCOPED_TRACE(y);
        const std::string line = glyph_row(0xC4, y);
        EXPECT_EQ(cell_row(picture, 1, 1, y, 15, 1), line + line.back());
        EXPECT_EQ(cell_row(picture, 2, 1, y, 15, 1), glyph_row('H', y) + '.');
    }
}

TEST_F(MonitorPicture, BitSevenBlinksTheCharacterAndTheCursorBlinksInItsColour) {
    screen.at(1, 1) = {'A', 0x9E};  // blinking yellow on blue
    screen.at(3, 2) = {' ', 0x47};  // light grey on red, under the cursor
    screen.cursor_column = 3;
    screen.cursor_row = 2;
    screen.cursor_shape = vpc::CursorShape::underline;
    struct Case {
        const char* name;
        web::BlinkPhase phase;
        bool letter_seen, cursor_seen;
    };
    const Case cases[] = {
        {"both shown", {true, true}, true, true},
        {"characters hidden", {false, true}, false, true},
        {"cursor hidden", {true, false}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        web::monitor_picture(screen, c.phase, picture);
        for (int y = 0; y < 16; ++y) {
            EXPECT_EQ(cell_row(picture, 1, 1, y, 14, 1),
                      c.letter_seen ? glyph_row('A', y) + '.' : ".........");
            const bool cursor_line = c.cursor_seen && y >= 14;
            EXPECT_EQ(cell_row(picture, 3, 2, y, 7, 4), cursor_line ? "#########" : ".........");
        }
    }
}

TEST(BlinkPhase, AtThePcsRates) {
    struct Case {
        double ms;
        web::BlinkPhase phase;
    };
    // The cursor changes every 133.3 ms, the characters every 266.7 ms.
    const Case cases[] = {
        {0, {true, true}},     {133, {true, true}},   {134, {true, false}},
        {266, {true, false}},  {267, {false, true}},  {399, {false, true}},
        {401, {false, false}}, {533, {false, false}}, {534, {true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(web::blink_phase(c.ms), c.phase);
    }
    EXPECT_NEAR(web::next_blink_change_ms(10), 133.333, 0.01);
    EXPECT_NEAR(web::next_blink_change_ms(140), 266.667, 0.01);
}

}  // namespace
