// What reaches a terminal of text from outside: nothing that a terminal acts on.
#include <gtest/gtest.h>

#include <string>

#include "host/escaped.h"

namespace {

TEST(Escaped, EveryByteATerminalActsOnIsShownAsItsNumber) {
    struct Case {
        const char* name;
        std::string text;
        std::string shown;
    };
    // The 8-bit CSI is written as two literals because a hex escape would take the 2 after it as
    // another digit. The NUL needs the length given, or the string would end before it.
    const Case cases[] = {
        {"printable ASCII stands", "lpr -P office 'a b'", "lpr -P office 'a b'"},
        {"a colour change", "\x1b[31mred", "\\x1b[31mred"},
        {"a window title, ended by BEL", "\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
        {"a question the terminal answers", "\x1b[c", "\\x1b[c"},
        {"an 8-bit CSI",
         "\x9b"
         "2J",
         "\\x9b2J"},
        {"a line break and a carriage return", "one\r\ntwo", "one\\x0d\\x0atwo"},
        {"DEL and NUL", std::string("\x7f\0", 2), "\\x7f\\x00"},
        {"UTF-8 shows its bytes", "J\xc3\xb6rg", "J\\xc3\\xb6rg"},
        {"a backslash stands", "C:\\x", "C:\\x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(host::escaped(c.text), c.shown);
    }
}

TEST(Escaped, ALongTextIsCutAndChosenBytesAreShownToo) {
    EXPECT_EQ(host::escaped("abcdef", 4), "abcd...");
    EXPECT_EQ(host::escaped("abcd", 4), "abcd");
    // The limit counts bytes of the input: two of the three are kept, though they come out as
    // eight characters.
    EXPECT_EQ(host::escaped("\x1b\x1b\x1b", 2), "\\x1b\\x1b...") << "cut in bytes, before escaping";
    // With npos as the limit nothing is cut. The third argument names printable bytes to be
    // escaped as well, here the quote and the backslash, which otherwise stand.
    EXPECT_EQ(host::escaped("it's a\\b", std::string::npos, "'\\"), "it\\x27s a\\x5cb");
}

}  // namespace
