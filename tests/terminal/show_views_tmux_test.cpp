// filtresp-script --show in a real terminal: the analysis's views one at a time, their
// titles and tick labels written as characters in symbol art, a key between views, q,
// Escape, Ctrl-C and a signal from outside ending it with the terminal's modes as they
// were, and the last line naming the view it ended on.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <string>

#include "tests/support/scratch_folder.h"
#include "tmux.h"

namespace frontends::terminal::testing {
namespace {

std::string trimmed_row(const PaneScreen& screen, int row) {
    std::string text = screen.row_text(row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string last_text_row(const PaneScreen& screen) {
    for (int row = screen.rows; row >= 1; --row)
        if (std::string text = trimmed_row(screen, row); !text.empty()) return text;
    return {};
}

// A row that reads text; the shell may have written its own line below (Terminated).
bool has_row(const PaneScreen& screen, const std::string& text) {
    for (int row = 1; row <= screen.rows; ++row)
        if (trimmed_row(screen, row) == text) return true;
    return false;
}

bool shows(const PaneScreen& screen, const std::string& text) {
    for (int row = 1; row <= screen.rows; ++row)
        if (screen.row_text(row).find(text) != std::string::npos) return true;
    return false;
}

const std::string more = ": a key for the next, q or Escape ends";
const std::string sharp = "; symbol art: --out DIR writes them sharp in report.html";
const char* const titles[] = {"Magnitude (dB)", "Phase, unwrapped (radians)", "Group delay (samples)",
                              "Poles and zeros", "Impulse and step responses"};
const char* const names[] = {"1/5 magnitude (dB)", "2/5 phase, unwrapped", "3/5 group delay",
                             "4/5 poles and zeros", "5/5 impulse and step"};

TEST(ShowViews, ShowsTheFiveViewsAKeyAtATime) {
    if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
    const test_support::ScratchFolder folder("show-tmux");
    const std::string coefficients = folder.file("lowpass.txt");
    std::ofstream(coefficients) << "0.1\n1 -0.9\n";

    struct Case {
        const char* name;
        std::vector<std::string> keys;  // tmux key names, one view's wait each
        std::size_t ended_on;           // the view of the last line, from 0
        int status;
    };
    const Case cases[] = {
        {"a key for each view, the last one ends", {"Space", "Down", "Enter", "x"}, 4, 0},
        {"q on the second view", {"Enter", "q"}, 1, 0},
        {"Escape on the first", {"Escape"}, 0, 0},
        {"Ctrl-C ends as an interrupt", {"Space", "Space", "C-c"}, 2, 128 + SIGINT},
        {"a signal from outside while it waits", {}, 0, 128 + SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TmuxRun run(80, 24, {{"FILTRESP_IMAGE", "symbols"}}, FILTRESP_BUILD_DIR "/filtresp-script",
                    {"--coefficients", coefficients, "--show"});
        for (std::size_t view = 0; view < c.keys.size(); ++view) {
            const std::string waiting = names[view] + more;
            const auto shown = run.wait_for([&](const PaneScreen& s) { return last_text_row(s) == waiting; });
            ASSERT_TRUE(shown) << "view " << view + 1 << ", its last line: " << last_text_row(run.capture());
            EXPECT_TRUE(shows(*shown, titles[view])) << "the title as characters";
            run.send_keys({c.keys[view]});
        }
        if (c.keys.empty()) {
            ASSERT_TRUE(run.wait_for([&](const PaneScreen& s) { return last_text_row(s).ends_with(more); }));
            ASSERT_EQ(kill(run.program_pid(), SIGTERM), 0);
        }
        ASSERT_EQ(run.wait_for_exit(), c.status);
        const auto ended =
            run.wait_for([&](const PaneScreen& s) { return has_row(s, names[c.ended_on] + sharp); });
        EXPECT_TRUE(ended) << last_text_row(run.capture());
        EXPECT_FALSE(has_row(run.capture(), names[0] + more)) << "one view at a time";
        EXPECT_EQ(run.stty_after(), run.stty_before());
    }
}

// The magnitude view's axes in characters: the dB labels down its left, the frequency's
// below, 0 and 1 at the frame's ends.
TEST(ShowViews, TheTickLabelsAreCharactersBesideTheFrame) {
    if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
    const test_support::ScratchFolder folder("show-ticks");
    const std::string coefficients = folder.file("lowpass.txt");
    std::ofstream(coefficients) << "0.1\n1 -0.9\n";
    TmuxRun run(100, 30, {{"FILTRESP_IMAGE", "symbols"}}, FILTRESP_BUILD_DIR "/filtresp-script",
                {"--coefficients", coefficients, "--show", "--fs", "8000"});
    const auto shown = run.wait_for([&](const PaneScreen& s) { return last_text_row(s) == names[0] + more; });
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shows(*shown, "frequency (Hz)"));
    EXPECT_TRUE(shows(*shown, "4000")) << "the Nyquist frequency of 8000 Hz ends the axis";
    EXPECT_TRUE(shows(*shown, "-3 dB"));
    int labelled_rows = 0;
    for (int row = 1; row <= shown->rows; ++row) {
        const std::string text = shown->row_text(row);
        if (text.find_first_not_of(' ') != std::string::npos && text[text.find_first_not_of(' ')] == '-' &&
            std::isdigit(static_cast<unsigned char>(text[text.find_first_not_of(' ') + 1])))
            ++labelled_rows;
    }
    EXPECT_GE(labelled_rows, 3) << "dB labels down the left";
    run.send_keys({"q"});
    EXPECT_EQ(run.wait_for_exit(), 0);
}

}  // namespace
}  // namespace frontends::terminal::testing
