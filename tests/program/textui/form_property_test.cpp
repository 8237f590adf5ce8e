/*
 * Drives the entry form with one long pseudo-random key script and checks screen and console state
 * between keys. random_keys builds the script, run_form plays it on a fresh machine, and the watch
 * passed to it runs before a key is read, so it sees the effect of the keys before that one. While
 * the help is open the watch compares the screen with a copy saved before F1; otherwise
 * broken_invariant judges it. The first broken rule is kept as text, joined with the latest keys
 * by describe, and reported after the form has returned.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "form_fixture.h"
#include "platform/console.h"
#include "text_art.h"

namespace textui_test {
namespace {

// The keys a user might throw at the form, F5 and F10 aside: F5 ends the process and
// F10 the form, so F10 only comes as the script's last key.
std::vector<Key> random_keys(std::uint32_t seed, int count) {
    // The standard fixes the numbers mt19937 gives for a seed, but not how
    // uniform_int_distribution uses them, so another standard library may build a different script
    // from the same seed.
    std::mt19937 random(seed);
    // Points and signs twice, so that refusals of a second point or a late sign come often.
    const std::string plain_keys = "0123456789+-..+-aZ qx*,/\x1b\x7f";
    // F1 must stay out of all three sets: the watch takes the key after an F1 as the one that
    // closes the help, and would misread a second F1 there as opening it.
    const std::vector<Key> moves = {Backspace, Tab, Enter, Up, Down, Left, Right};
    const std::vector<Key> others = {Delete,       extended(71), extended(79), extended(73),  extended(81),
                                     extended(82), extended(60), extended(64), extended(133), extended(115)};
    std::vector<Key> script;
    // An F1 draw adds two keys, so the script can end one longer than count: an F1 drawn at 5999
    // keys gives 6001.
    while (static_cast<int>(script.size()) < count) {
        const auto pick = std::uniform_int_distribution<int>(0, 99)(random);
        // Of 100 draws about 55 type a character, 30 move or edit, 10 send another extended key
        // and 5 open the help.
        if (pick < 55) {
            script.push_back(plain(plain_keys[random() % plain_keys.size()]));
        } else if (pick < 85) {
            script.push_back(moves[random() % moves.size()]);
        } else if (pick < 95) {
            script.push_back(others[random() % others.size()]);
        } else {
            // F1 always with the key that closes the help, which may be anything above.
            script.push_back(F1);
            const auto closer = random() % 3;
            script.push_back(closer == 0   ? plain(plain_keys[random() % plain_keys.size()])
                             : closer == 1 ? moves[random() % moves.size()]
                                           : others[random() % others.size()]);
        }
    }
    return script;
}

std::string describe(const std::vector<Key>& script, std::size_t next) {
    std::ostringstream text;
    text << "after key " << next << ", the last ones:";
    // The index is unsigned, so next - 8 would wrap for a smaller next; next = 3 lists keys 0 to
    // 2, next = 20 lists keys 12 to 19.
    for (std::size_t i = next >= 8 ? next - 8 : 0; i < next; ++i) {
        text << " [";
        // Without the cast the stream would print the byte as a character, unreadable for control
        // codes.
        for (std::uint8_t byte : script[i]) text << ' ' << static_cast<int>(byte);
        text << " ]";
    }
    return text.str();
}

// What holds between any two keys, whatever came before.
std::string broken_invariant(const vpc::TextScreen& start, const vpc::TextScreen& s, const text_info& state) {
    // The window's left edge tells which column is current; the cursor and colour checks below
    // build on it.
    const bool numerator = state.winleft == 27;
    if (!(numerator || state.winleft == 47) || state.wintop != 8 || state.winright != 59 ||
        state.winbottom != 18)
        return "the window is neither field column's";
    if (state.attribute != 0x71) return "the attribute is not reverse video";
    const Side side = numerator ? Side::numerator : Side::denominator;
    const int first = field_column(side);
    // The window reaches to column 59, beyond the ten cells of a field, so a correct window alone
    // does not keep the cursor in them.
    if (s.cursor_column < first || s.cursor_column > first + 9 || s.cursor_row < 8 || s.cursor_row > 18)
        return "the cursor left the fields of the current column";
    if (s.cursor_shape != vpc::CursorShape::underline) return "the cursor is not the normal one";
    for (int row = 1; row <= vpc::text_rows; ++row)
        for (int column = 1; column <= vpc::text_columns; ++column)
            if (!in_a_field(column, row) && !(s.at(column, row) == start.at(column, row)))
                return "cell (" + std::to_string(column) + ", " + std::to_string(row) +
                       ") outside the fields changed";
    for (const Side each : {Side::numerator, Side::denominator})
        for (int row = 1; row <= 11; ++row) {
            const bool current = each == side && field_row(row) == s.cursor_row;
            const char colour = field_colour(s, each, row);
            // The field under the cursor must be r throughout; the others are w until first
            // entered and n once left. A field of mixed colours comes back as '?' and fails either
            // way.
            if (current ? colour != 'r' : colour != 'w' && colour != 'n')
                return std::string("field ") + static_cast<char>(each) + std::to_string(row) +
                       " has the colours " +
                       colours(s, field_row(row), field_column(each), field_column(each) + 9);
            const std::string text = field(s, each, row);
            // Backspace leaves underscores, so they are legal. A sign may stand in the first cell
            // only, hence the search from index 1. find and rfind agree for one point and also for
            // none, when both give npos.
            if (text.find_first_not_of("0123456789+-._ ") != std::string::npos ||
                text.find_first_of("+-", 1) != std::string::npos || text.find('.') != text.rfind('.'))
                return std::string("field ") + static_cast<char>(each) + std::to_string(row) + " holds \"" +
                       text + "\"";
        }
    return {};
}

TEST(FormProperty, RandomKeysNeverLeaveTheFieldsOrTouchTheRestOfTheForm) {
    const std::vector<Key> script = random_keys(20240611, 6000);
    std::string failure;
    // run_form also keeps the first screen, but hands it over only on return, too late for the
    // watch.
    vpc::TextScreen start;
    vpc::TextScreen at_f1;
    std::size_t checked = 0;
    const FormRun run = run_form(script, [&](std::size_t next, const vpc::TextScreen& s) {
        if (!failure.empty()) return;
        if (next == 0) start = s;
        // The last call comes before the F10 that run_form adds to its own copy of the script;
        // there next equals script.size() and must not be used as an index.
        if (next < script.size() && script[next] == F1) at_f1 = s;
        std::string broken;
        // broken_invariant is not asked here, since it describes the form waiting for a key, not
        // the help.
        if (next >= 1 && script[next - 1] == F1) {
            // The help waits for its key: only its box and shadow may differ.
            for (int row = 1; row <= vpc::text_rows && broken.empty(); ++row)
                for (int column = 1; column <= vpc::text_columns; ++column) {
                    const bool covered = column >= 5 && column <= 77 && row >= 4 && row <= 20;
                    if (!covered && !(s.at(column, row) == at_f1.at(column, row))) {
                        broken = "the help changed a cell outside its box";
                        break;
                    }
                }
        } else {
            if (next >= 2 && script[next - 2] == F1 &&
                !(s.cells == at_f1.cells && s.cursor_column == at_f1.cursor_column &&
                  s.cursor_row == at_f1.cursor_row))
                broken = "the form is not as it was when F1 was pressed";
            if (broken.empty()) broken = broken_invariant(start, s, console_state());
        }
        if (!broken.empty()) failure = broken + "; " + describe(script, next);
        ++checked;
    });
    ASSERT_TRUE(run.returned);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(checked, script.size() + 1) << "one check before every key, the final F10 included";
}

}  // namespace
}  // namespace textui_test
