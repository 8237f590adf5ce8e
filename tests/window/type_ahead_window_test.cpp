// Type-ahead in a real window under Xvfb: --again after a typed run and --coefficients
// reach the magnitude plot the typed keys reach, pixel for pixel.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "../support/run_program.h"
#include "pictures/monitor.h"
#include "tests/support/processes.h"
#include "tests/support/scratch_folder.h"
#include "x_session.h"

namespace frontends::window::testing {
namespace {

using test_support::program_exists;
using test_support::read_file;
using TempFolder = test_support::ScratchFolder;

// The scripted run gives the expected plot, then three window runs must each show it. They share
// one folder and one X server, and their order matters: the typed run leaves the saved keys that
// --again reads.
TEST(TypeAheadWindow, CoefficientsAndAgainReachThePlotOfTyping) {
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        if (!program_exists(tool)) GTEST_SKIP() << tool << " is not installed";
    test_support::RunOptions options;
    options.keys = "1 Tab 1 F10";
    const test_support::ProgramRun scripted = test_support::run_program(options);
    ASSERT_TRUE(scripted.final_dump && scripted.final_dump->graphics) << scripted.summary();
    // A reference into scripted, which therefore has to stay alive through the loop; the assertion
    // above makes both dereferences valid.
    const vpc::Framebuffer& plot = *scripted.final_dump->graphics;

    const XServer server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start: " << server.state();
    const TempFolder folder;
    std::filesystem::copy_file(std::string(FILTRESP_BUILD_DIR) + "/EGAVGA.BGI", folder.file("EGAVGA.BGI"));
    // The same two values that the typed case enters as 1, Tab, 1.
    std::ofstream(folder.file("filter.txt")) << "1\n1\n";
    // Keeps the saved form keys inside the scratch folder, so the runs share them with each other
    // and not with the user's own state.
    const std::vector<std::string> variables = {"SDL_AUDIODRIVER=dummy",
                                                "XDG_STATE_HOME=" + folder.file("state")};

    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::string> keys;  // xdotool's names
    };
    // The saved keys stop before F10, as the last check shows, so --again needs F10 typed ahead to
    // reach the plot, and --coefficients gets it as a real key.
    const Case cases[] = {
        {"typed", {}, {"1", "Tab", "1", "F10"}},
        {"--again, after the typed run", {"--again", "--type", "F10"}, {}},
        {"--coefficients", {"--coefficients", folder.file("filter.txt")}, {"F10"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WindowProgram program(server, folder.path().string(), variables, c.arguments);
        const std::string window = program.window();
        ASSERT_FALSE(window.empty()) << "no window; stderr: " << read_file(folder.file("stderr"));
        // xdotool sends keys to whichever window has the focus, so the focus has to be settled
        // before the first key.
        server.run({"xdotool", "windowfocus", "--sync", window});
        if (!c.keys.empty()) {
            std::vector<std::string> argv = {"xdotool", "key", "--delay", "30"};
            argv.insert(argv.end(), c.keys.begin(), c.keys.end());
            server.run(argv);
        }
        bool matched = false;
        // The plot appears some time after the keys, so this polls up to 150 times with 100 ms
        // pauses, at least 15 seconds before giving up. A failed screenshot counts as no match and
        // is tried again.
        for (int tries = 0; tries < 150 && !matched; ++tries) {
            const auto shot = screenshot(server, window, folder.file("shot.png"));
            matched = shot && shows(*shot, plot);
            if (!matched) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // Does not stop the test on a mismatch, so the program is still closed and the remaining
        // cases run.
        EXPECT_TRUE(matched) << "the window never showed the magnitude plot";
        ASSERT_TRUE(send_close(server, window));
        const auto ending = program.wait_for_end();
        ASSERT_TRUE(ending) << "closing the window did not end the program";
        EXPECT_EQ(ending->signal, SIGHUP);
    }
    EXPECT_EQ(read_file(folder.file("state/filtresp/form-keys")), "filtresp form keys 1\n1 Tab 1\n");
}

}  // namespace
}  // namespace frontends::window::testing
