#include "frontends/terminal/padding.h"

#include <gtest/gtest.h>

#include <string>

namespace frontends::terminal {
namespace {

// vt100's strings ask for delays ("$<5>" after the cursor's move, "$<2>" after sgr0); sent
// as they stand they showed on the screen.
TEST(Padding, RequestsAreLeftOutTheRestKept) {
    struct Case {
        const char* name;
        std::string capability;
        std::string sent;
    };
    const Case cases[] = {
        {"vt100's cup", "\x1b[%i%p1%d;%p2%dH$<5>", "\x1b[%i%p1%d;%p2%dH"},
        {"vt100's sgr0", "\x1b[m\x0f$<2>", "\x1b[m\x0f"},
        {"in the middle", "\x1b[H$<2>\x1b[J$<50>", "\x1b[H\x1b[J"},
        {"tenths, per line affected, mandatory", "\x1b[L$<1.5*/>", "\x1b[L"},
        {"no padding", "\x1b[2J", "\x1b[2J"},
        {"a dollar that starts none", "$<x>$5$<>$<5", "$<x>$5$<>$<5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(without_padding(c.capability), c.sent);
    }
}

}  // namespace
}  // namespace frontends::terminal
