#pragma once
// Runs the entry form on a fresh machine with a key script, and describes its fields.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/machine.h"
#include "program/textui/form.h"
#include "text_art.h"

namespace textui_test {

// "1.5<Left><Left>." : characters are plain keys, names in angle brackets are the others.
inline std::vector<Key> keys(const std::string& notation) {
    // The script names of the extended keys, and the fixture's own for the rest.
    static const std::map<std::string, Key> named = [] {
        std::map<std::string, Key> keys = {
            {"Backspace", Backspace}, {"Tab", Tab},          {"Enter", Enter},
            {"Esc", Escape},          {"Space", plain(' ')}, {"Insert", extended(vpc::PcKey::insert)},
            {"Delete", Delete},
        };
        for (const vpc::ScanCodes& key : vpc::scan_code_table)
            keys.emplace(std::string(key.name), extended(key.plain));
        return keys;
    }();
    std::vector<Key> result;
    for (std::size_t i = 0; i < notation.size(); ++i) {
        if (notation[i] != '<') {
            result.push_back(plain(notation[i]));
            continue;
        }
        const std::size_t end = notation.find('>', i);
        const auto found = named.find(notation.substr(i + 1, end - i - 1));
        if (end == std::string::npos || found == named.end()) {
            ADD_FAILURE() << "no such key in \"" << notation << "\"";
            return {};
        }
        result.push_back(found->second);
        i = end;
    }
    return result;
}

enum class Side : char { numerator = 'N', denominator = 'D' };

inline int field_column(Side side) { return side == Side::numerator ? 27 : 47; }
inline int field_row(int row) { return 7 + row; }  // row 1 holds z^0

inline bool in_a_field(int column, int row) {
    return row >= 8 && row <= 18 && ((column >= 27 && column <= 36) || (column >= 47 && column <= 56));
}

inline std::string field(const vpc::TextScreen& s, Side side, int row) {
    return chars(s, field_row(row), field_column(side), field_column(side) + 9);
}

// The field's colour letter when all ten cells share it, '?' when they differ.
inline char field_colour(const vpc::TextScreen& s, Side side, int row) {
    const std::string letters = colours(s, field_row(row), field_column(side), field_column(side) + 9);
    return letters.find_first_not_of(letters[0]) == std::string::npos ? letters[0] : '?';
}

inline std::string column_colours(const vpc::TextScreen& s, Side side) {
    std::string letters;
    for (int row = 1; row <= 11; ++row) letters += field_colour(s, side, row);
    return letters;
}

struct FormRun {
    vpc::TextScreen start;  // the form as drawn, when it first waits for a key
    vpc::TextScreen end;    // when coeff_box has returned on the final F10
    text_info state{};      // the console state at the return
    int beeps = 0;
    bool returned = false;
};

using KeyWatch = std::function<void(std::size_t next, const vpc::TextScreen& screen)>;

// The script gets a final F10, so the form returns and the test can look at it.
inline FormRun run_form(std::vector<Key> script, const KeyWatch& watch = {}) {
    TestFrontend frontend;
    vpc::Machine machine{frontend, vpc::Settings{}};
    vpc::MachineScope scope{machine};
    FormRun run;
    script.push_back(F10);
    frontend.key_batches = script;
    frontend.before_key = [&](std::size_t next) {
        const vpc::TextScreen& screen = machine.console().screen();
        if (next == 0) run.start = screen;
        if (watch) watch(next, screen);
    };
    textmode(3);
    coeff_box();
    run.returned = true;
    run.end = machine.console().screen();
    run.state = console_state();
    run.beeps = frontend.beeps();
    return run;
}

// Where the cursor stands between keys, in field terms.
struct Place {
    Side side;
    int row;     // 1 to 11
    int column;  // 1 to 10
};

inline void expect_cursor(const FormRun& run, Place place) {
    EXPECT_EQ(run.end.cursor_column, field_column(place.side) + place.column - 1) << "cursor column";
    EXPECT_EQ(run.end.cursor_row, field_row(place.row)) << "cursor row";
    EXPECT_EQ(run.state.winleft, field_column(place.side)) << "window of the current column";
    EXPECT_EQ(run.state.wintop, 8);
    EXPECT_EQ(run.state.winright, 59);
    EXPECT_EQ(run.state.winbottom, 18);
    EXPECT_EQ(run.state.attribute, 0x71) << "reverse video";
}

// Nothing outside the 22 fields may differ from the form as first drawn.
inline void expect_only_fields_changed(const vpc::TextScreen& start, const vpc::TextScreen& now) {
    int changed = 0;
    for (int row = 1; row <= vpc::text_rows; ++row)
        for (int column = 1; column <= vpc::text_columns; ++column)
            if (!in_a_field(column, row) && !(start.at(column, row) == now.at(column, row)) && ++changed <= 5)
                ADD_FAILURE() << "cell (" << column << ", " << row << ") outside the fields changed";
    EXPECT_EQ(changed, 0);
}

}  // namespace textui_test
