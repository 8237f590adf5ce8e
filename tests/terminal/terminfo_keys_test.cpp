// The keys a terminal type's own terminfo entry describes, decoded without a terminal:
// the entry's strings in, PC keys out.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "frontends/tty/key_decoder.h"
#include "terminfo_database.h"

namespace frontends::tty {
namespace {

namespace database = frontends::terminal::testing;

constexpr int refused = vpc::refused_key;
constexpr int silence = KeyDecoder::escape_timeout_ms;

struct Read {
    std::string bytes;
    int elapsed_ms = 0;
};

// Reads in turn, then the silence after the last one.
vpc::KeyBytes decode(const EntryStrings& entry, const std::vector<Read>& reads) {
    KeyDecoder decoder(entry);
    vpc::KeyBytes keys;
    for (const Read& read : reads) {
        const vpc::KeyBytes more = decoder.feed(read.bytes, read.elapsed_ms);
        keys.insert(keys.end(), more.begin(), more.end());
    }
    const vpc::KeyBytes last = decoder.feed("", silence);
    keys.insert(keys.end(), last.begin(), last.end());
    return keys;
}

// Keys the decoder's own table has never heard of, as other makers' entries give them.
TEST(TerminfoKeys, TheEntrysStringsAreItsKeys) {
    struct Case {
        const char* name;
        EntryStrings entry;
        std::string bytes;
        vpc::KeyBytes keys;
    };
    const Case cases[] = {
        {"F1, aixterm", {{"kf1", "\x1b[001q"}}, "\x1b[001q", {0, 59}},
        {"F10, aixterm", {{"kf10", "\x1b[010q"}}, "\x1b[010q", {0, 68}},
        {"F1, Sun console", {{"kf1", "\x1b[224z"}}, "\x1b[224z", {0, 59}},
        {"Up, Sun console", {{"kcuu1", "\x1b[A"}}, "\x1b[A", {0, 72}},
        {"F10 as ESC [ 29 ~, VT420", {{"kf10", "\x1b[29~"}}, "\x1b[29~", {0, 68}},
        {"F1 as ESC [ 17 ~", {{"kf1", "\x1b[17~"}}, "\x1b[17~", {0, 59}},
        {"F1 as ESC O q", {{"kf1", "\x1bOq"}}, "\x1bOq", {0, 59}},
        {"F1 as ESC [ ? 5 i, no report", {{"kf1", "\x1b[?5i"}}, "\x1b[?5i", {0, 59}},
        {"F1 as an APC string", {{"kf1", "\x1b_A\x1b\\"}}, "\x1b_A\x1b\\", {0, 59}},
        {"F1 as ESC a CR, not Alt-a",
         {{"kf1",
           "\x1b"
           "a\r"}},
         "\x1b"
         "a\r",
         {0, 59}},
        {"Up in 8 bits, C1 CSI",
         {{"kcuu1",
           "\x9b"
           "A"}},
         "\x9b"
         "A",
         {0, 72}},
        {"F1 in 8 bits",
         {{"kf1",
           "\x9b"
           "001z"}},
         "\x9b"
         "001z",
         {0, 59}},
        {"F1 of a Wyse, led by Ctrl-A", {{"kf1", "\x01@\r"}}, "\x01@\r", {0, 59}},
        {"Up as Ctrl-K", {{"kcuu1", "\x0b"}}, "\x0b", {0, 72}},
        {"Home as Ctrl-^", {{"khome", "\x1e"}}, "\x1e", {0, 71}},
        {"Delete as ESC P", {{"kdch1", "\x1bP"}}, "\x1bP", {0, 83}},
        {"Page Down", {{"knp", "\x1b[222z"}}, "\x1b[222z", {0, 81}},
        {"Insert", {{"kich1", "\x1b[247z"}}, "\x1b[247z", {0, 82}},
        {"End", {{"kend", "\x1b[220z"}}, "\x1b[220z", {0, 79}},
        {"Backspace as Ctrl-_", {{"kbs", "\x1f"}}, "\x1f", {8}},
        {"back tab", {{"kcbt", "\x1b[Z"}}, "\x1b[Z", {0, 15}},
        {"keypad Enter as ESC 7",
         {{"kent",
           "\x1b"
           "7"}},
         "\x1b"
         "7",
         {13}},
        {"Shift-F1 as kf13", {{"kf13", "\x1b[25~"}}, "\x1b[25~", {0, 84}},
        {"Shift-F12 as kf24", {{"kf24", "\x1b[36~"}}, "\x1b[36~", {0, 136}},
        // kf13 to kf24 fill in only where the decoder has no key of its own: rxvt's kf21
        // is its Shift-F11, and xterm's kf13 is Shift-F1 either way.
        {"rxvt's kf21 stays its Shift-F11", {{"kf21", "\x1b[23$"}}, "\x1b[23$", {0, 135}},
        {"rxvt's kf23 stays its Ctrl-F1", {{"kf23", "\x1b[11^"}}, "\x1b[11^", {0, 94}},
        {"rxvt's kf13, which the decoder lacks", {{"kf13", "\x1b[25~"}}, "\x1b[25~", {0, 84}},
        {"xterm's kf13", {{"kf13", "\x1b[1;2P"}}, "\x1b[1;2P", {0, 84}},
        {"shifted Left is Left, as on a PC", {{"kLFT", "\x1b[200z"}}, "\x1b[200z", {0, 75}},
        {"F12", {{"kf12", "\x1b[235z"}}, "\x1b[235z", {0, 134}},
        // The keypad's corners are its cursor functions, Num Lock off ...
        {"keypad upper left", {{"ka1", "\x1b[214z"}}, "\x1b[214z", {0, 71}},
        {"keypad lower right", {{"kc3", "\x1b[222z"}}, "\x1b[222z", {0, 81}},
        // ... but the application keypad's strings name the digit on the key.
        {"keypad upper left as ESC O w, xterm", {{"ka1", "\x1bOw"}}, "\x1bOw", {'7'}},
        {"keypad 1 at the upper left, VT100", {{"ka1", "\x1bOq"}}, "\x1bOq", {'1'}},
        {"keypad 1 at the upper left, VT52", {{"ka1", "\x1b?q"}}, "\x1b?q", {'1'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode(c.entry, {{c.bytes}}), c.keys);
    }
}

// What a person types stays what it was: the form's Backspace, Tab and Enter, Ctrl-C and
// the characters are no entry's to take, and one string is one key.
TEST(TerminfoKeys, ThePcsOwnKeysStayTheirs) {
    struct Case {
        const char* name;
        EntryStrings entry;
        std::string bytes;
        vpc::KeyBytes keys;
    };
    const Case cases[] = {
        {"Left as ^H stays Backspace", {{"kcub1", "\b"}}, "\b", {8}},
        {"Right as Tab stays Tab", {{"kcuf1", "\t"}}, "\t", {9}},
        {"Down as LF stays Enter", {{"kcud1", "\n"}}, "\n", {13}},
        {"Enter as CR", {{"kent", "\r"}}, "\r", {13}},
        {"Ctrl-C stays Ctrl-C", {{"kf1", "\x03"}}, "\x03", {3}},
        {"a printable key stays its character", {{"kf1", "1"}}, "1", {'1'}},
        {"Escape alone stays Escape", {{"kf1", "\x1b"}}, "\x1b", {27}},
        {"an empty string is no key", {{"ka1", ""}}, "5", {'5'}},
        {"Ctrl-A alone, silence after it", {{"kf1", "\x01@\r"}}, "\x01", {1}},
        {"Ctrl-A and other keys after it",
         {{"kf1", "\x01@\r"}},
         "\x01"
         "12",
         {1, '1', '2'}},
        // One string for two keys: the entry is wrong about one. The decoder's own table
        // decides, where it reads the string as one of them, else the first.
        {"F5 and F10 as ESC [ 21 ~", {{"kf5", "\x1b[21~"}, {"kf10", "\x1b[21~"}}, "\x1b[21~", {0, 68}},
        {"Up and Down as ESC [ A", {{"kcuu1", "\x1b[A"}, {"kcud1", "\x1b[A"}}, "\x1b[A", {0, 72}},
        {"F10 and Shift-F4 as ESC [ 29 ~", {{"kf10", "\x1b[29~"}, {"kf16", "\x1b[29~"}}, "\x1b[29~", {0, 68}},
        {"F1 and F10 as ESC 0",
         {{"kf1",
           "\x1b"
           "0"},
          {"kf10",
           "\x1b"
           "0"}},
         "\x1b"
         "0",
         {0, 59}},
        {"the keypad's Home as khome's: one key",
         {{"khome", "\x1b[214z"}, {"ka1", "\x1b[214z"}},
         "\x1b[214z",
         {0, 71}},
        {"a UTF-8 letter whose second byte is the entry's CSI",
         {{"kcuu1",
           "\x9b"
           "A"}},
         "\xc3\x9b"
         "A",  // U+00DB, which code page 437 lacks
         {refused, 'A'}},
        {"a code page 437 letter",
         {{"kcuu1",
           "\x9b"
           "A"}},
         "\xc3\xa9",
         {130}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode(c.entry, {{c.bytes}}), c.keys);
    }
}

// The prefix rule: the longest reading wins, the entry's on equal length; bytes that may
// still grow into a longer one wait for the rest, and silence makes them the shorter key.
TEST(TerminfoKeys, TheLongestReadingWinsTheEntrysOnATie) {
    struct Case {
        const char* name;
        EntryStrings entry;
        std::vector<Read> reads;
        vpc::KeyBytes keys;
    };
    const EntryStrings sun_f5 = {{"kf1", "\x1b[224z"}, {"kf5", "\x1b[M"}};
    const EntryStrings back_tab_csi = {{"kcbt", "\x1b["}, {"kcuu1", "\x1b[A"}};
    const Case cases[] = {
        {"F1 as ESC O A, not Up", {{"kf1", "\x1bOA"}}, {{"\x1bOA"}}, {0, 59}},
        {"Page Up as ESC [ I, not a focus report", {{"kpp", "\x1b[I"}}, {{"\x1b[I"}}, {0, 73}},
        {"Up in application mode where the entry does not take it",
         {{"kf1", "\x1b[11~"}},
         {{"\x1bOA"}},
         {0, 72}},
        {"xterm's modifiers beside the entry", {{"kf1", "\x1bOP"}}, {{"\x1b[1;5D"}}, {0, 115}},
        // ESC [ M as another key than F1: a mouse report when three bytes follow at once.
        {"ESC [ M as F5, silence after it", sun_f5, {{"\x1b[M"}}, {0, 63}},
        {"ESC [ M as F5 in two reads", sun_f5, {{"\x1b["}, {"M", 1}}, {0, 63}},
        {"an X10 mouse report where F5 is ESC [ M", sun_f5, {{"\x1b[M #!"}}, {}},
        {"an X10 mouse report in two reads", sun_f5, {{"\x1b[M"}, {" #!", 1}}, {}},
        {"ESC [ M as F5, then a key after the silence", sun_f5, {{"\x1b[M"}, {"1", silence}}, {0, 63, '1'}},
        // The SCO family's F1: no mouse report begins with it, and no wait.
        {"ESC [ M as F1, SCO", {{"kf1", "\x1b[M"}}, {{"\x1b[M12"}}, {0, 59, '1', '2'}},
        // An entry's ESC [ begins the terminal's answers and every other sequence.
        {"ESC [ as back tab, silence after it", back_tab_csi, {{"\x1b["}}, {0, 15}},
        {"ESC [ A of the same entry", back_tab_csi, {{"\x1b[A"}}, {0, 72}},
        {"the device-attributes answer after ESC [", back_tab_csi, {{"\x1b[?62;4c"}}, {}},
        {"the answer split after ESC [", back_tab_csi, {{"\x1b["}, {"?62;4c", 1}}, {}},
        {"a paste after ESC [", back_tab_csi, {{"\x1b[200~12\x1b[201~"}}, {refused}},
        {"F10 of the decoder's own table after ESC [", back_tab_csi, {{"\x1b[21~"}}, {0, 68}},
        // A string that begins a longer string of the entry waits for it.
        {"F1 split across reads", {{"kf1", "\x1b[001q"}}, {{"\x1b[00"}, {"1q", 1}}, {0, 59}},
        {"F1 of two bytes before F11 of three",
         {{"kf1", "\x1bP"}, {"kf11", "\x1bP1"}},
         {{"\x1bP1"}},
         {0, 133}},
        {"the shorter one after the silence", {{"kf1", "\x1bP"}, {"kf11", "\x1bP1"}}, {{"\x1bP"}}, {0, 59}},
        {"part of F1, then silence: the decoder's own reading",
         {{"kf1", "\x1b[001q"}},
         {{"\x1b[00"}, {"", silence}},
         {refused}},
        // Terminal strings are not weighed: keys typed ahead after ESC P are keys.
        {"Delete as ESC P, keys typed ahead",
         {{"kdch1", "\x1bP"}},
         {{"\x1bP"
           "12"}},
         {0, 83, '1', '2'}},
        {"keys typed ahead after F1",
         {{"kf1", "\x1b[224z"}},
         {{"\x1b[224z"
           "1\x1b[224z"}},
         {0, 59, '1', 0, 59}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode(c.entry, c.reads), c.keys);
    }
}

TEST(TerminfoKeys, TheAnswersBehindAnEntrysEscBracketAreKept) {
    KeyDecoder decoder(EntryStrings{{"kcbt", "\x1b["}});
    EXPECT_EQ(decoder.feed("\x1b[4;325;480t\x1b[?63;4c", 0), vpc::KeyBytes{});
    ASSERT_TRUE(decoder.device_attributes().has_value());
    EXPECT_EQ(*decoder.device_attributes(), "63;4");
    EXPECT_EQ(decoder.text_area(), (vpc::PixelSize{480, 325}));
}

// Every entry of the database whose keys begin with ESC (or the 8-bit CSI): its arrows, F1
// and F10 as the PC's, each alone and each typed ahead of a digit. An entry that gives two
// of them one string cannot be right about both; the one that loses is listed.
TEST(TerminfoKeys, ArrowsF1AndF10OfEveryEntryInTheDatabase) {
    const std::vector<database::KeyedEntry> entries = database::escape_keyed_entries();
    ASSERT_GT(entries.size(), 500u) << "is ncurses-term installed?";
    const std::map<std::string, std::string> entry_faults = database::entry_key_faults();
    const vpc::KeyBytes expected[] = {{0, 72}, {0, 80}, {0, 75}, {0, 77}, {0, 59}, {0, 68}};
    for (const database::KeyedEntry& entry : entries) {
        SCOPED_TRACE(entry.type);
        const std::optional<EntryStrings> all =
            database::terminfo_strings(entry.type, {key_capabilities().begin(), key_capabilities().end()});
        ASSERT_TRUE(all);
        for (std::size_t k = 0; k < database::tested_keys.size(); ++k) {
            const std::string& name = database::tested_keys[k];
            SCOPED_TRACE(name);
            const std::string& sequence = entry.strings.at(name);
            if (const auto fault = entry_faults.find(entry.type + " " + name); fault != entry_faults.end()) {
                EXPECT_NE(decode(*all, {{sequence}}), expected[k]) << "listed, but works: " << fault->second;
                continue;
            }
            EXPECT_EQ(decode(*all, {{sequence}}), expected[k]);
            vpc::KeyBytes ahead = expected[k];
            ahead.push_back('1');
            EXPECT_EQ(decode(*all, {{sequence + "1"}}), ahead);
        }
    }
}

}  // namespace
}  // namespace frontends::tty
