#include "frontends/tty/key_decoder.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace frontends::terminal {
namespace {

constexpr int refused = vpc::refused_key;

TEST(KeyDecoder, TerminalSequencesBecomePcKeys) {
    struct Case {
        const char* name;
        std::string bytes;
        vpc::KeyBytes keys;
    };
    const Case cases[] = {
        {"F1, xterm and tmux", "\x1bOP", {0, 59}},
        {"F4, xterm", "\x1bOS", {0, 62}},
        {"F5, xterm", "\x1b[15~", {0, 63}},
        {"F10, xterm", "\x1b[21~", {0, 68}},
        {"F11, xterm", "\x1b[23~", {0, 133}},
        {"F12, xterm", "\x1b[24~", {0, 134}},
        {"F1, rxvt and VT220", "\x1b[11~", {0, 59}},
        {"F5, rxvt", "\x1b[15~", {0, 63}},
        {"F1, Linux console", "\x1b[[A", {0, 59}},
        {"F5, Linux console", "\x1b[[E", {0, 63}},
        {"F6, Linux console", "\x1b[17~", {0, 64}},
        {"Up", "\x1b[A", {0, 72}},
        {"Down", "\x1b[B", {0, 80}},
        {"Right", "\x1b[C", {0, 77}},
        {"Left", "\x1b[D", {0, 75}},
        {"Up, application cursor mode", "\x1bOA", {0, 72}},
        {"Home, xterm", "\x1b[H", {0, 71}},
        {"End, xterm", "\x1b[F", {0, 79}},
        {"Home, application mode", "\x1bOH", {0, 71}},
        {"Home, VT220 and tmux", "\x1b[1~", {0, 71}},
        {"End, VT220 and tmux", "\x1b[4~", {0, 79}},
        {"Home, rxvt", "\x1b[7~", {0, 71}},
        {"End, rxvt", "\x1b[8~", {0, 79}},
        {"Insert", "\x1b[2~", {0, 82}},
        {"Delete", "\x1b[3~", {0, 83}},
        {"Page Up", "\x1b[5~", {0, 73}},
        {"Page Down", "\x1b[6~", {0, 81}},
        {"Shift-Tab", "\x1b[Z", {0, 15}},
        {"Enter as CR", "\r", {13}},
        {"Enter as LF", "\n", {13}},
        {"keypad Enter, application mode", "\x1bOM", {13}},
        {"keypad 7, application mode", "\x1bOw", {'7'}},
        {"Tab", "\t", {9}},
        {"Backspace sent as ^H", "\b", {8}},
        {"Backspace sent as DEL", "\x7f", {8}},
        {"printable characters as themselves", "1.5-+a Z~", {'1', '.', '5', '-', '+', 'a', ' ', 'Z', '~'}},
        {"Ctrl-C as its character code", "\x03", {3}},
        {"Ctrl-A as its character code, as on a PC", "\x01", {1}},
        {"Ctrl-@ as 0 and 3, as on a PC", std::string(1, '\0'), {0, 3}},
        {"Escape then a key: Escape Escape", "\x1b\x1b[A", {27, 0, 72}},
        {"several keys in one read", "1\x1bOP\x1b[21~\t", {'1', 0, 59, 0, 68, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frontends::tty::KeyDecoder{}.feed(c.bytes, /*elapsed_ms=*/0), c.keys);
    }
}

// xterm's modifier parameter. Shift leaves the grey cursor keys as they are on a PC;
// the PC has codes of its own for Ctrl and Alt with them and with function keys, and
// none for combinations.
TEST(KeyDecoder, ModifiedKeysBecomeThePcCodesOrRefused) {
    struct Case {
        const char* name;
        std::string bytes;
        vpc::KeyBytes keys;
    };
    const Case cases[] = {
        {"Shift-Up", "\x1b[1;2A", {0, 72}},
        {"Ctrl-Left", "\x1b[1;5D", {0, 115}},
        {"Ctrl-Right", "\x1b[1;5C", {0, 116}},
        {"Alt-Up", "\x1b[1;3A", {0, 152}},
        {"Ctrl-Home", "\x1b[1;5H", {0, 119}},
        {"Ctrl-Page Down", "\x1b[6;5~", {0, 118}},
        {"Shift-F1", "\x1b[1;2P", {0, 84}},
        {"Shift-F1, old xterm", "\x1bO2P", {0, 84}},
        {"Ctrl-F10", "\x1b[21;5~", {0, 103}},
        {"Alt-F5", "\x1b[15;3~", {0, 108}},
        {"Shift-F12", "\x1b[24;2~", {0, 136}},
        {"Shift-Up, rxvt", "\x1b[a", {0, 72}},
        {"Ctrl-Left, rxvt", "\x1bOd", {0, 115}},
        {"Ctrl-Delete, rxvt", "\x1b[3^", {0, 147}},
        {"Shift-Insert, rxvt", "\x1b[2$", {0, 82}},
        {"Ctrl-Shift-Up has no PC code", "\x1b[1;6A", {refused}},
        {"Meta-F1 has no PC code", "\x1b[1;9P", {refused}},
        {"Alt with a character", "\x1bx", {refused}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frontends::tty::KeyDecoder{}.feed(c.bytes, 0), c.keys);
    }
}

// Nothing a terminal sends may crash the decoder or reach a field: what a person typed
// without a PC counterpart is one refused key, what the terminal says on its own is
// nothing at all.
TEST(KeyDecoder, JunkIsRefusedOrDropped) {
    struct Case {
        const char* name;
        std::string bytes;
        vpc::KeyBytes keys;
    };
    const Case cases[] = {
        {"a letter of the PC's code page, as its code", "\xc3\xa9", {130}},
        {"a letter the PC's code page lacks", "\xc5\x82", {refused}},
        {"an emoji", "\xf0\x9f\x98\x80", {refused}},
        {"a stray continuation byte", "\x80", {refused}},
        {"a broken encoding, the next key survives",
         "\xc3"
         "1",
         {refused, '1'}},
        {"an unknown function key", "\x1b[25~", {refused}},
        {"an unknown final letter", "\x1b[5z", {refused}},
        {"an unknown SS3 key", "\x1bOz", {refused}},
        {"a kitty keyboard report", "\x1b[97;5u", {refused}},
        {"the device-attributes answer", "\x1b[?63;1;2;4;6c", {}},
        {"the secondary device-attributes answer", "\x1b[>41;379;0c", {}},
        {"a text-area size answer", "\x1b[4;400;640t", {}},
        {"an X10 mouse report", "\x1b[M #!", {}},
        {"an SGR mouse report", "\x1b[<0;12;5M\x1b[<0;12;5m", {}},
        {"focus in and out", "\x1b[I\x1b[O", {}},
        {"an OSC answer ended by BEL", "\x1b]11;rgb:0000/0000/0000\a", {}},
        {"an OSC answer ended by ST", "\x1b]10;rgb:ffff/ffff/ffff\x1b\\", {}},
        {"a kitty graphics answer", "\x1b_Gi=1;OK\x1b\\", {}},
        {"a DCS answer", "\x1bP1$r0m\x1b\\", {}},
        {"pasted text is one refused key", "\x1b[200~12.5\r3\x1b[201~", {refused}},
        {"an empty paste is nothing", "\x1b[200~\x1b[201~", {}},
        {"a key after a paste is a key",
         "\x1b[200~x\x1b[201~"
         "7",
         {refused, '7'}},
        {"a sequence broken off by a control byte", "\x1b[1\x03", {refused, 3}},
        {"an overlong sequence", "\x1b[" + std::string(100, '1') + "~", {refused}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frontends::tty::KeyDecoder{}.feed(c.bytes, 0), c.keys);
    }
}

TEST(KeyDecoder, EveryByteValueAloneIsDecodedWithoutLoss) {
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        frontends::tty::KeyDecoder decoder;
        const vpc::KeyBytes now = decoder.feed(std::string(1, static_cast<char>(byte)), 0);
        const vpc::KeyBytes later = decoder.feed("", frontends::tty::KeyDecoder::escape_timeout_ms);
        EXPECT_FALSE(now.empty() && later.empty());
        EXPECT_EQ(decoder.wait_limit_ms(), -1);
    }
}

struct Step {
    std::string bytes;
    int elapsed_ms;
};

vpc::KeyBytes feed_steps(frontends::tty::KeyDecoder& decoder, const std::vector<Step>& steps) {
    vpc::KeyBytes keys;
    for (const Step& step : steps) {
        const vpc::KeyBytes more = decoder.feed(step.bytes, step.elapsed_ms);
        keys.insert(keys.end(), more.begin(), more.end());
    }
    return keys;
}

// A sequence split across reads is joined while its bytes follow closely; a lone Escape
// is Escape once the silence after it is longer than any terminal's pause in a sequence.
TEST(KeyDecoder, TimeDecidesBetweenEscapeAndASplitSequence) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        vpc::KeyBytes keys;
    };
    // The promised times as numbers, not the decoder's own constants: 50 ms make a lone
    // Escape, half a second of silence ends a paste.
    const int wait = 50;
    const int paste = 500;
    const Case cases[] = {
        {"Escape alone, not yet", {{"\x1b", 0}, {"", wait - 1}}, {}},
        {"Escape alone, after the timeout", {{"\x1b", 0}, {"", wait}}, {27}},
        {"Escape split from its sequence", {{"\x1b", 0}, {"[21~", 10}}, {0, 68}},
        {"a sequence split in three", {{"\x1b[", 0}, {"2", 5}, {"1~", 5}}, {0, 68}},
        {"the time adds up across reads", {{"\x1b[", 0}, {"", wait / 2}, {"", wait / 2}}, {refused}},
        {"Escape, silence, then a digit", {{"\x1b", 0}, {"1", wait}}, {27, '1'}},
        {"a UTF-8 letter split", {{"\xc3", 0}, {"\xa9", 1}}, {130}},
        {"a UTF-8 letter cut short", {{"\xc3", 0}, {"", wait}}, {refused}},
        {"an unfinished answer is dropped", {{"\x1b]11;rgb:00", 0}, {"", wait}}, {}},
        {"a paste's end marker split", {{"\x1b[200~abc\x1b[20", 0}, {"1~", 1}, {"9", 1}}, {refused, '9'}},
        {"an answer's ST split", {{"\x1b]11;rgb:00\x1b", 0}, {"\\5", 1}}, {'5'}},
        {"an answer in pieces stays an answer",
         {{"\x1b]11;", 0}, {"rgb", wait - 1}, {":00\a8", wait - 1}},
         {'8'}},
        {"an unfinished answer, then a key", {{"\x1b]11;rgb:00", 0}, {"7", wait}}, {'7'}},
        // A paste whose end marker never came must not take the keyboard with it.
        {"an unfinished paste, not yet over", {{"\x1b[200~abc", 0}, {"1", paste - 1}}, {}},
        {"an unfinished paste, then Ctrl-C", {{"\x1b[200~abc", 0}, {"\x03", paste}}, {refused, 3}},
        {"an unfinished paste, the silence adds up",
         {{"\x1b[200~abc", 0}, {"", paste / 2}, {"9", paste / 2}},
         {refused, '9'}},
        {"a slow paste goes on while bytes come",
         {{"\x1b[200~a", 0}, {"b", paste - 1}, {"c\x1b[201~9", paste - 1}},
         {refused, '9'}},
        {"an unfinished empty paste is nothing", {{"\x1b[200~", 0}, {"5", paste}}, {'5'}},
        {"an end marker after the silence is nothing",
         {{"\x1b[200~abc", 0}, {"\x1b[201~5", paste}},
         {refused, '5'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frontends::tty::KeyDecoder decoder;
        EXPECT_EQ(feed_steps(decoder, c.steps), c.keys);
    }
}

TEST(KeyDecoder, WaitLimitTellsHowLongAnEscapeMayWait) {
    struct Case {
        const char* name;
        std::string bytes;
        int timeout_ms;
    };
    const Case cases[] = {
        {"a lone Escape", "\x1b", 50},
        {"an unfinished answer", "\x1b]11;rgb:00", 50},
        {"an unfinished paste", "\x1b[200~abc", 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frontends::tty::KeyDecoder decoder;
        EXPECT_EQ(decoder.wait_limit_ms(), -1);
        decoder.feed(c.bytes, 0);
        EXPECT_EQ(decoder.wait_limit_ms(), c.timeout_ms);
        decoder.feed("", 20);
        EXPECT_EQ(decoder.wait_limit_ms(), c.timeout_ms - 20);
        decoder.feed("", c.timeout_ms - 20);
        EXPECT_EQ(decoder.wait_limit_ms(), -1);
    }
}

// A terminal string or paste without its end, megabytes long, is looked at once: the
// decoder holds none of it to scan again with the next read.
TEST(KeyDecoder, EndlessStringsAreReadOnce) {
    struct Case {
        const char* name;
        std::string start;
        char filler;
        std::string end;
        vpc::KeyBytes keys;  // after the end and a '5'
    };
    const Case cases[] = {
        {"an OSC string", "\x1b]11;", 'a', "\a", {'5'}},
        {"a DCS string", "\x1bP1$r", '0', "\x1b\\", {'5'}},
        {"a kitty graphics answer", "\x1b_G", 'A', "\x1b\\", {'5'}},
        {"a paste", "\x1b[200~", 'x', "\x1b[201~", {refused, '5'}},
    };
    constexpr std::size_t read_bytes = 4096;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::size_t total : {std::size_t{1} << 20, std::size_t{4} << 20}) {
            frontends::tty::KeyDecoder decoder;
            const std::string chunk(read_bytes, c.filler);
            vpc::KeyBytes keys = decoder.feed(c.start, 0);
            const std::size_t reads = total / read_bytes;
            for (std::size_t i = 0; i < reads; ++i) {
                const vpc::KeyBytes more = decoder.feed(chunk, 1);
                keys.insert(keys.end(), more.begin(), more.end());
            }
            EXPECT_EQ(keys, vpc::KeyBytes{});
            // At most the start of an end marker is held over from each read.
            EXPECT_LE(decoder.rescanned_bytes(), reads * 8);
            EXPECT_EQ(decoder.feed(c.end + "5", 1), c.keys);
        }
    }
}

// Digits in "ESC O" are a modifier of one or two; a flood of them is junk, not a wait.
TEST(KeyDecoder, AnEndlessModifierIsCutOff) {
    frontends::tty::KeyDecoder decoder;
    decoder.feed("\x1bO", 0);
    for (int i = 0; i < 256; ++i) decoder.feed(std::string(4096, '1'), 1);
    EXPECT_LE(decoder.rescanned_bytes(), 256u * 64);
}

TEST(KeyDecoder, KeepsTheTerminalsAnswers) {
    frontends::tty::KeyDecoder decoder;
    EXPECT_EQ(decoder.feed("5\x1b[4;325;480t\x1b[?63;1;2;4;6;9;15;16;22;28c6", 0), (vpc::KeyBytes{'5', '6'}));
    ASSERT_TRUE(decoder.device_attributes().has_value());
    EXPECT_EQ(*decoder.device_attributes(), "63;1;2;4;6;9;15;16;22;28");
    EXPECT_EQ(decoder.text_area(), (vpc::PixelSize{480, 325}));
}

// No real screen is larger than 8K: a larger answer is taken as that, a number that is
// no size at all is no answer.
TEST(KeyDecoder, TextAreaAnswersAreTakenWithinAScreen) {
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<vpc::PixelSize> area;
    };
    const Case cases[] = {
        {"an ordinary terminal", "\x1b[4;325;480t", vpc::PixelSize{480, 325}},
        {"an 8K screen", "\x1b[4;4320;7680t", vpc::PixelSize{7680, 4320}},
        {"a hundred thousand pixels", "\x1b[4;100000;100000t", vpc::PixelSize{7680, 7680}},
        {"too wide only", "\x1b[4;600;65535t", vpc::PixelSize{7680, 600}},
        {"beyond any integer", "\x1b[4;99999999999999;480t", std::nullopt},
        {"zero", "\x1b[4;0;480t", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frontends::tty::KeyDecoder decoder;
        EXPECT_EQ(decoder.feed(c.bytes, 0), vpc::KeyBytes{});
        EXPECT_EQ(decoder.text_area(), c.area);
    }
}

}  // namespace
}  // namespace frontends::terminal

namespace frontends::terminal {
namespace {

// What the terminfo database (ncurses-term's entries included) says a terminal type's
// key sends, through tput: the strings programs built on terminfo see.
std::optional<std::string> terminfo_key(const std::string& type, const std::string& capability) {
    const testing::CommandResult result = testing::run({"tput", "-T", type, capability});
    if (result.status != 0) return std::nullopt;
    return result.output;
}

// F1 to F12 of every keyboard family, taken from the terminal types' own entries; the
// decoder is set up as the front end sets it up, from the type's kf1.
TEST(KeyDecoder, FunctionKeysOfTheTerminfoDatabase) {
    struct Case {
        const char* type;
        frontends::tty::FunctionKeys family;
        int keys;         // F1 to F<keys> are in the entry
        int missing = 0;  // but this one
    };
    const Case cases[] = {
        {"xterm", frontends::tty::FunctionKeys::vt, 12},
        {"xterm-256color", frontends::tty::FunctionKeys::vt, 12},
        {"xterm-vt220", frontends::tty::FunctionKeys::vt, 12},
        {"vt220", frontends::tty::FunctionKeys::vt, 12, 5},  // its F5 is a local key, Break
        {"linux", frontends::tty::FunctionKeys::vt, 12},
        {"rxvt", frontends::tty::FunctionKeys::vt, 12},
        {"putty", frontends::tty::FunctionKeys::vt, 12},
        {"tmux-256color", frontends::tty::FunctionKeys::vt, 12},
        {"screen", frontends::tty::FunctionKeys::vt, 12},
        {"putty-vt100", frontends::tty::FunctionKeys::vt, 12},  // ESC O P to ESC O [
        {"mach", frontends::tty::FunctionKeys::vt, 10},         // ESC O P to ESC O Y
        {"mach-color", frontends::tty::FunctionKeys::vt, 10},
        {"putty-sco", frontends::tty::FunctionKeys::sco, 12},  // ESC [ M to ESC [ X
        {"cons25", frontends::tty::FunctionKeys::sco, 12},
        {"xterm-sco", frontends::tty::FunctionKeys::sco, 12},
        {"scoansi", frontends::tty::FunctionKeys::sco, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const auto kf1 = terminfo_key(c.type, "kf1");
        ASSERT_TRUE(kf1) << "no terminfo entry: is ncurses-term installed?";
        EXPECT_EQ(frontends::tty::function_keys_of(*kf1), c.family);
        for (int n = 1; n <= c.keys; ++n) {
            if (n == c.missing) continue;
            SCOPED_TRACE("F" + std::to_string(n));
            const auto sequence = terminfo_key(c.type, "kf" + std::to_string(n));
            ASSERT_TRUE(sequence);
            const int scan =
                vpc::scan_codes(static_cast<vpc::PcKey>(static_cast<int>(vpc::PcKey::f1) + n - 1)).plain;
            EXPECT_EQ(frontends::tty::KeyDecoder(frontends::tty::function_keys_of(*kf1)).feed(*sequence, 0),
                      (vpc::KeyBytes{0, static_cast<std::uint8_t>(scan)}));
        }
    }
}

// On an SCO console "ESC [ M" is F1 and no mouse report; elsewhere it is the start of
// one, whatever follows.
TEST(KeyDecoder, EscBracketMIsF1OnlyOnScoConsoles) {
    struct Case {
        const char* name;
        frontends::tty::FunctionKeys family;
        std::string bytes;
        vpc::KeyBytes keys;
    };
    const Case cases[] = {
        {"F1, SCO", frontends::tty::FunctionKeys::sco, "\x1b[M", {0, 59}},
        {"F1 then digits typed, SCO", frontends::tty::FunctionKeys::sco, "\x1b[M12", {0, 59, '1', '2'}},
        {"Shift-F1, SCO (kf13)", frontends::tty::FunctionKeys::sco, "\x1b[Y", {0, 84}},
        {"Ctrl-F10, SCO (kf34)", frontends::tty::FunctionKeys::sco, "\x1b[t", {0, 103}},
        {"Ctrl-Shift-F1 has no PC code, SCO", frontends::tty::FunctionKeys::sco, "\x1b[w", {refused}},
        {"Shift-Tab, SCO: its kcbt, not Shift-F2", frontends::tty::FunctionKeys::sco, "\x1b[Z", {0, 15}},
        {"Up, SCO", frontends::tty::FunctionKeys::sco, "\x1b[A", {0, 72}},
        {"an SGR mouse report, SCO", frontends::tty::FunctionKeys::sco, "\x1b[<0;12;5M", {}},
        {"a mouse report, elsewhere", frontends::tty::FunctionKeys::vt, "\x1b[M #!", {}},
        {"a mouse report cut short, elsewhere", frontends::tty::FunctionKeys::vt, "\x1b[M", {}},
        {"F4 as ESC O S, both", frontends::tty::FunctionKeys::vt, "\x1bOS", {0, 62}},
        {"F9 as ESC O X, not the keypad's =", frontends::tty::FunctionKeys::vt, "\x1bOX", {0, 67}},
        {"F10 as ESC O Y", frontends::tty::FunctionKeys::vt, "\x1bOY", {0, 68}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frontends::tty::KeyDecoder decoder(c.family);
        vpc::KeyBytes keys = decoder.feed(c.bytes, 0);
        const vpc::KeyBytes later = decoder.feed("", frontends::tty::KeyDecoder::escape_timeout_ms);
        keys.insert(keys.end(), later.begin(), later.end());
        EXPECT_EQ(keys, c.keys);
    }
}

}  // namespace
}  // namespace frontends::terminal
