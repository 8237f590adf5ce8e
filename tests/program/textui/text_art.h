#pragma once
// Key presses as the form's tests write them, and the text screen as box-drawing art and
// colour letters, so a wrong cell reads plainly. The machine is tests/support's.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/frontend.h"
#include "platform/machine.h"
#include "platform/pc_keys.h"
#include "tests/support/test_frontend.h"

namespace textui_test {

using Key = std::vector<std::uint8_t>;  // one key press: a character code, or 0 and a scan code

inline Key plain(char c) { return Key{static_cast<std::uint8_t>(c)}; }
inline Key extended(std::uint8_t scan) { return Key{0, scan}; }
inline Key extended(vpc::PcKey key) { return extended(vpc::scan_codes(key).plain); }

inline const Key Backspace{8};
inline const Key Tab{9};
inline const Key Enter{13};
inline const Key Escape{27};
inline const Key F1 = extended(vpc::PcKey::f1);
inline const Key F5 = extended(vpc::PcKey::f5);
inline const Key F10 = extended(vpc::PcKey::f10);
inline const Key Up = extended(vpc::PcKey::up);
inline const Key Left = extended(vpc::PcKey::left);
inline const Key Right = extended(vpc::PcKey::right);
inline const Key Down = extended(vpc::PcKey::down);
inline const Key Delete = extended(vpc::PcKey::del);

// "12.5" as four key presses.
inline std::vector<Key> typed(const std::string& text) {
    std::vector<Key> keys;
    for (char c : text) keys.push_back(plain(c));
    return keys;
}

// Two presses that arrive in one wait: the second is already queued when the first is read.
inline Key together(Key first, const Key& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

using test_support::TestFrontend;

// Code page 437 as the tests write it: the frame glyphs as themselves, code 0 as "_"
// (never a typed key), anything unexpected as "?".
inline std::string glyph(std::uint8_t ch) {
    switch (ch) {
        case 0: return "_";
        case 179: return "│";
        case 180: return "┤";
        case 182: return "╢";
        case 185: return "╣";
        case 186: return "║";
        case 187: return "╗";
        case 188: return "╝";
        case 193: return "┴";
        case 196: return "─";
        case 197: return "┼";
        case 199: return "╟";
        case 200: return "╚";
        case 201: return "╔";
        case 204: return "╠";
        case 205: return "═";
        case 209: return "╤";
        default: return ch >= 32 && ch < 127 ? std::string(1, static_cast<char>(ch)) : "?";
    }
}

// One letter per attribute the text screens use.
inline char colour(std::uint8_t attr) {
    switch (attr) {
        case 0x00: return 'k';  // shadow
        case 0x07: return '.';  // the console's start
        case 0x0F: return 'W';  // white on black
        case 0x17: return 'n';  // normal video
        case 0x1F: return 'w';  // white on blue
        case 0x30: return 'b';  // black on cyan
        case 0x3F: return 'c';  // white on cyan
        case 0x4E: return 'p';  // the tests' background pattern
        case 0x71: return 'r';  // reverse video
        case 0x77: return 'g';  // light grey background
        default: return '?';
    }
}

inline std::string chars(const vpc::TextScreen& s, int row, int first, int last) {
    std::string text;
    for (int column = first; column <= last; ++column) text += glyph(s.at(column, row).ch);
    return text;
}

inline std::string colours(const vpc::TextScreen& s, int row, int first, int last) {
    std::string text;
    for (int column = first; column <= last; ++column) text += colour(s.at(column, row).attr);
    return text;
}

inline text_info console_state() {
    text_info info;
    gettextinfo(&info);
    return info;
}

}  // namespace textui_test

namespace textui_test {

// Every cell 'x' in yellow on red: a cell a routine must not touch shows at once.
inline void fill_pattern() {
    std::vector<std::uint8_t> cells;
    for (int i = 0; i < vpc::text_columns * vpc::text_rows; ++i) {
        cells.push_back('x');
        cells.push_back(0x4E);
    }
    puttext(1, 1, vpc::text_columns, vpc::text_rows, cells.data());
}

// A rectangle of the screen against a picture of its characters and one of its colours,
// one row of text per screen row.
inline void expect_picture(const vpc::TextScreen& s, int first_column, int first_row,
                           const std::vector<std::string>& glyphs, const std::vector<std::string>& attrs) {
    ASSERT_EQ(glyphs.size(), attrs.size());
    const int last_column = first_column + static_cast<int>(attrs.front().size()) - 1;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const int row = first_row + static_cast<int>(i);
        SCOPED_TRACE("screen row " + std::to_string(row));
        EXPECT_EQ(chars(s, row, first_column, last_column), glyphs[i]);
        EXPECT_EQ(colours(s, row, first_column, last_column), attrs[i]);
    }
}

// Every cell outside the rectangle still holds the pattern of fill_pattern.
inline void expect_pattern_outside(const vpc::TextScreen& s, int left, int top, int right, int bottom) {
    int changed = 0;
    for (int row = 1; row <= vpc::text_rows; ++row)
        for (int column = 1; column <= vpc::text_columns; ++column) {
            const bool inside = column >= left && column <= right && row >= top && row <= bottom;
            if (!inside && !(s.at(column, row) == vpc::Cell{'x', 0x4E})) {
                if (++changed <= 5) ADD_FAILURE() << "cell (" << column << ", " << row << ") changed";
            }
        }
    EXPECT_EQ(changed, 0);
}

inline void expect_same_state(const text_info& actual, const text_info& expected) {
    EXPECT_EQ(actual.winleft, expected.winleft);
    EXPECT_EQ(actual.wintop, expected.wintop);
    EXPECT_EQ(actual.winright, expected.winright);
    EXPECT_EQ(actual.winbottom, expected.winbottom);
    EXPECT_EQ(actual.attribute, expected.attribute);
    EXPECT_EQ(actual.curx, expected.curx);
    EXPECT_EQ(actual.cury, expected.cury);
}

}  // namespace textui_test
