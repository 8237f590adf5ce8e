/*
 * Checks how a virtual PC waits for keys, when it shows its screen and how it ends. The tests call
 * plain PC functions such as getch and putch, which act on whichever machine a MachineScope has
 * installed. A scripted front end supplies keys from key_batches and records each request, and the
 * tests compare those records. Batches must be set before the first wait, since a wait with none
 * left ends the process; endings therefore run in the child process of a death test.
 */
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "platform/runtime.h"
#include "platform/speaker.h"
#include "tests/support/machine_fixture.h"

namespace platform_test {
namespace {

using Keyboard = test_support::MachineTest;
using Machine = test_support::MachineTest;
using Keyboard_DeathTest = test_support::MachineTest;
using Machine_DeathTest = test_support::MachineTest;

constexpr int poll_ms = vpc::Machine::poll_timeout_ms;
constexpr int forever = vpc::Frontend::until_something_happens;

TEST_F(Keyboard, GetchSleepsUntilSomethingHappensUntilAKeyComes) {
    // The first getch needs three reads, two of them empty. It leaves 'y' queued, so the second
    // getch returns without a fourth read, which would have found no batch left.
    frontend_.key_batches = {{}, {}, {'x', 'y'}};
    EXPECT_EQ(getch(), 'x');
    EXPECT_EQ(getch(), 'y');
    EXPECT_EQ(frontend_.read_timeouts_ms, (std::vector<int>{forever, forever, forever}));
}

// A kbhit without a queued key is one wait in the front end and consumes nothing. A loop
// that only polls sleeps until a key from its second poll on; one that draws, sounds or
// delays between polls waits the timeout each time, neither spinning nor stalled.
TEST_F(Keyboard, KbhitWaitsTheTimeoutOrUntilAKeyWhenTheProgramOnlyPolls) {
    struct Case {
        const char* name;
        std::function<void(int poll)> between_polls;
        std::vector<int> timeouts;
    };
    const Case cases[] = {
        {"nothing between polls", [](int) {}, {poll_ms, forever, forever}},
        {"a character written", [](int poll) { putch('0' + poll); }, {poll_ms, poll_ms, poll_ms}},
        {"a tone started", [](int poll) { sound(100 + poll); }, {poll_ms, poll_ms, poll_ms}},
        {"a delay", [](int) { delay(1); }, {poll_ms, poll_ms, poll_ms}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A front end and machine per case keep queued keys and polling history from carrying
        // over; the inner scope displaces the fixture's machine meanwhile.
        test_support::TestFrontend frontend;
        frontend.key_batches = {{}, {}, {'a'}};
        vpc::Machine machine(frontend, vpc::Settings{});
        const vpc::MachineScope scope(machine);
        // The first two polls return 0 and run the action with 0 and 1; the third fetches 'a' and
        // ends the loop. The extra kbhit finds 'a' still queued, hence three timeouts, not four.
        int poll = 0;
        while (!kbhit()) c.between_polls(poll++);
        EXPECT_NE(kbhit(), 0);
        EXPECT_EQ(getch(), 'a');
        EXPECT_EQ(frontend.read_timeouts_ms, c.timeouts);
    }
}

TEST_F(Keyboard, FunctionKeyArrivesAsZeroThenItsScanCode) {
    // Both bytes of the function key come in one batch, so kbhit sees 59 queued after the 0 is
    // taken. Only 13 needs a second read.
    frontend_.key_batches = {{0, 59}, {13}};
    EXPECT_EQ(getch(), 0);
    EXPECT_NE(kbhit(), 0);
    EXPECT_EQ(getch(), 59);
    EXPECT_EQ(getch(), 13);
    EXPECT_EQ(frontend_.read_timeouts_ms.size(), 2u);
}

TEST_F(Keyboard_DeathTest, EndOfInputFlushesThePrinterAndEndsInTheFrontEnd) {
    EXPECT_EXIT(
        {
            pc::fprintf(pc::stdprn, "job");
            getch();
        },
        testing::ExitedWithCode(test_support::TestFrontend::input_ended_status), "input ended");
    // The child printed the job; the parent can read it because _Exit runs no destructors and so
    // leaves the shared scratch directory in place.
    EXPECT_EQ(printed(), "job");
}

// A front end may hand over its last keys together with "no more": they still count.
TEST_F(Keyboard_DeathTest, KeysDeliveredWithTheEndAreReadFirst) {
    frontend_.key_batches = {{'a', 'b'}};
    frontend_.last_batch_ends_input = true;
    EXPECT_EXIT(
        {
            const int a = getch();
            const int b = getch();
            std::fprintf(stderr, "%c%c\n", a, b);
            kbhit();
        },
        testing::ExitedWithCode(test_support::TestFrontend::input_ended_status), "ab\ninput ended");
}

// Presenting on every wait would resend an unchanged screen twenty times a second.
TEST_F(Machine, PresentsBeforeAWaitOnlyWhenSomethingVisibleChanged) {
    {
        std::ofstream driver(scratch_.path() / "EGAVGA.BGI");
        driver << "FILTRESP-GRAPHICS-DRIVER 1\n2 640 480 16 10000\n";
    }
    const std::string driver_directory = scratch_.path().string();
    struct Step {
        const char* name;
        std::function<void()> action;
        bool presents;
        bool graphics;  // what the front end was last shown
    };
    // Four cells of two bytes, character and attribute. One step fills the vector and the next
    // writes the same bytes back, so it must outlive both.
    std::vector<std::uint8_t> cells(8, 0);
    const Step steps[] = {
        {"the first wait shows the screen", [] {}, true, false},
        {"nothing happened", [] {}, false, false},
        {"an attribute alone is not visible", [] { textattr(0x1F); }, false, false},
        {"a character", [] { putch('x'); }, true, false},
        {"the cursor moved", [] { gotoxy(5, 5); }, true, false},
        {"the cursor moved to where it was", [] { gotoxy(5, 5); }, false, false},
        {"a refused window", [] { window(0, 0, 0, 0); }, false, false},
        {"the cursor shape", [] { _setcursortype(0); }, true, false},
        {"reading cells", [&] { gettext(1, 1, 4, 1, cells.data()); }, false, false},
        {"writing back the same cells", [&] { puttext(1, 1, 4, 1, cells.data()); }, false, false},
        {"a tone", [] { sound(440); }, false, false},
        {"graphics started",
         [&] {
             int driver = DETECT, mode = 0;
             initgraph(&driver, &mode, driver_directory.c_str());
         },
         true, true},
        {"a line", [] { line(0, 0, 10, 10); }, true, true},
        {"nothing drawn", [] {}, false, true},
        {"graphics closed", [] { closegraph(); }, true, false},
    };
    // One timed-out wait per step; with a batch fewer, the last kbhit would end the test process.
    frontend_.key_batches.assign(std::size(steps), {});
    std::size_t presents = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.action();
        kbhit();
        if (step.presents) ++presents;
        // The count is cumulative, so a missing or surplus present shows at the step that caused
        // it. An ASSERT, because back() on an empty vector is undefined. The version is compared
        // on silent steps too: an invisible change must not raise it.
        ASSERT_EQ(frontend_.presented_text_versions.size(), presents);
        EXPECT_EQ(frontend_.presented_text_versions.back(), machine_.console().version());
        EXPECT_EQ(frontend_.presented_graphics.back(), step.graphics);
    }
}

TEST_F(Machine, DelayPresentsPendingChangesThenPausesInTheFrontEnd) {
    delay(10);
    putch('x');
    delay(100);
    delay(0);
    // delay(10) shows the screen for the first time and delay(100) shows the 'x'; delay(0) has
    // nothing new to show but still pauses.
    EXPECT_EQ(frontend_.presented_text_versions.size(), 2u);
    EXPECT_EQ(frontend_.pauses_ms, (std::vector<unsigned>{10, 100, 0}));
}

TEST_F(Machine_DeathTest, ExitFlushesThePrinterLeavesTheFrontEndAndEndsWithTheStatus) {
    EXPECT_EXIT(
        {
            pc::fprintf(pc::stdprn, "page\f");
            pc::exit(3);
        },
        testing::ExitedWithCode(3), "release\\(3\\)");
    EXPECT_EQ(printed(), "page\f");
}

TEST(Bus, ScopesInstallAMachineAndPutThePreviousOneBack) {
    test_support::TestFrontend frontend;
    vpc::Machine outer(frontend, vpc::Settings{});
    vpc::Machine inner(frontend, vpc::Settings{});
    vpc::MachineScope outer_scope(outer);
    {
        vpc::MachineScope inner_scope(inner);
        EXPECT_EQ(&vpc::this_machine(), &inner);
    }
    EXPECT_EQ(&vpc::this_machine(), &outer);
}

TEST(Bus_DeathTest, ACallWithNoMachineInstalledStopsLoudly) {
    // A plain TEST, because the fixture's scope_ member would have installed a machine before this
    // call.
    EXPECT_DEATH(gotoxy(1, 1), "no vpc::Machine installed");
}

}  // namespace
}  // namespace platform_test
