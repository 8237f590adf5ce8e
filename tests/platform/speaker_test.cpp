/*
 * Checks which tones and pauses the console's sound calls and the bell character pass on. The
 * tests call the functions as a program would, and the fixture's front end records each tone in
 * hertz, with 0 for silence, and each pause in milliseconds, in the order they arrive.
 */
#include <functional>
#include <vector>

#include "platform/console.h"
#include "platform/runtime.h"
#include "platform/speaker.h"
#include "tests/support/machine_fixture.h"

namespace platform_test {
namespace {

using Speaker = test_support::MachineTest;

TEST_F(Speaker, TonesReachTheFrontEndAndVeryLowOnesHaveNoEffect) {
    struct Case {
        const char* name;
        std::function<void()> calls;
        std::vector<unsigned> tones_hz;
        std::vector<unsigned> pauses_ms;
    };
    const Case cases[] = {
        {"the form's beep",
         [] {
             sound(500);
             delay(100);
             nosound();
         },
         {500, 0},
         {100}},
        {"18 Hz and below cannot be made",
         [] {
             sound(18);
             sound(1);
             sound(0);
         },
         {},
         {}},
        {"19 Hz can", [] { sound(19); }, {19}, {}},
        {"a refused tone leaves the one sounding",
         [] {
             sound(440);
             sound(10);
             nosound();
         },
         {440, 0},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The front end is shared by all rows and its lists only grow, so each row starts by
        // emptying them. The machine itself is not reset: the 19 Hz tone is still on when the next
        // row begins.
        frontend_.tones_hz.clear();
        frontend_.pauses_ms.clear();
        c.calls();
        EXPECT_EQ(frontend_.tones_hz, c.tones_hz);
        EXPECT_EQ(frontend_.pauses_ms, c.pauses_ms);
    }
}

// Code 7 on the console or on standard output beeps, then the tone that was on sounds on.
TEST_F(Speaker, BellBeepsBrieflyAndRestoresTheToneThatWasOn) {
    sound(440);
    putch(7);
    pc::printf("\a");
    // One tone from sound, then two for each bell, the beep and the return to 440 Hz: 1 + 2 + 2 =
    // 5.
    ASSERT_EQ(frontend_.tones_hz.size(), 5u);
    EXPECT_EQ(frontend_.tones_hz[0], 440u);
    // The beep's pitch is left open, but it must be above 18 Hz, as lower tones have no effect.
    EXPECT_GT(frontend_.tones_hz[1], 18u);
    EXPECT_EQ(frontend_.tones_hz[2], 440u);
    EXPECT_EQ(frontend_.tones_hz[3], frontend_.tones_hz[1]);
    EXPECT_EQ(frontend_.tones_hz[4], 440u);
    ASSERT_EQ(frontend_.pauses_ms.size(), 2u);
    EXPECT_GT(frontend_.pauses_ms[0], 0u);
    EXPECT_EQ(machine_.speaker().tone_hz(), 440u);
    // The bell leaves no character in the cells where the cursor stood.
    EXPECT_EQ(text(1, 1, 2), "  ");
}

}  // namespace
}  // namespace platform_test
