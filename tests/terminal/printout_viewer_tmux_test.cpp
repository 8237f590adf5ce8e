// filtresp-printout in a real terminal: a page at a time, a key between pages, q, Escape,
// Ctrl-C and a signal from outside ending it with the terminal's modes as they were, and
// the last line saying which page it is and, in symbol art, where a sharp page is had.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <string>

#include "tests/support/run_program.h"
#include "tests/support/scratch_folder.h"
#include "tmux.h"

namespace frontends::terminal::testing {
namespace {

std::string last_text_row(const PaneScreen& screen) {
    for (int row = screen.rows; row >= 1; --row) {
        std::string text = screen.row_text(row);
        text.erase(text.find_last_not_of(' ') + 1);
        if (!text.empty()) return text;
    }
    return {};
}

// A row that reads text; the shell may have written its own line below (Terminated).
bool has_row(const PaneScreen& screen, const std::string& text) {
    for (int row = 1; row <= screen.rows; ++row) {
        std::string shown = screen.row_text(row);
        shown.erase(shown.find_last_not_of(' ') + 1);
        if (shown == text) return true;
    }
    return false;
}

const std::string sharp = "; symbol art: --png DIR or --pdf FILE gives a sharp page";
const std::string more = ": a key for the next, q or Escape ends";

TEST(PrintoutViewer, PagesThroughAPrintoutAKeyAtATime) {
    if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
    // Three printouts: the program's two plots, and the magnitude plot once more.
    test_support::RunOptions options;
    options.keys = "1 Tab 1 F10 F1 F1";
    const test_support::ProgramRun program = test_support::run_program(options);
    ASSERT_EQ(program.exit_status, 0) << program.summary();
    const test_support::ScratchFolder folder("viewer-tmux");
    const std::string printout = (folder.path() / "prn.pcl").string();
    std::ofstream(printout, std::ios::binary)
        << program.printer << program.printer.substr(0, program.printer.size() / 2);

    struct Case {
        const char* name;
        std::vector<std::string> keys;  // tmux key names, one page's wait each
        std::string last_line;          // once it has ended
        int status;
    };
    const Case cases[] = {
        {"a key for each page, the last one ends", {"Space", "Down"}, "page 3 of 3 (100 dpi)" + sharp, 0},
        {"q on the second page", {"Enter", "q"}, "page 2 of 3 (100 dpi)" + sharp, 0},
        {"Escape on the first", {"Escape"}, "page 1 of 3 (100 dpi)" + sharp, 0},
        {"Ctrl-C ends as an interrupt", {"C-c"}, "page 1 of 3 (100 dpi)" + sharp, 128 + SIGINT},
        {"a signal from outside while it waits", {}, "page 1 of 3 (100 dpi)" + sharp, 128 + SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TmuxRun run(80, 24, {{"FILTRESP_IMAGE", "symbols"}}, FILTRESP_BUILD_DIR "/filtresp-printout",
                    {printout});
        for (std::size_t page = 0; page < c.keys.size(); ++page) {
            const std::string waiting = "page " + std::to_string(page + 1) + " of 3 (100 dpi)" + more;
            ASSERT_TRUE(run.wait_for([&](const PaneScreen& s) { return last_text_row(s) == waiting; }))
                << "page " << page + 1 << ", its last line: " << last_text_row(run.capture());
            run.send_keys({c.keys[page]});
        }
        if (c.keys.empty()) {
            ASSERT_TRUE(run.wait_for([&](const PaneScreen& s) { return last_text_row(s).ends_with(more); }));
            ASSERT_EQ(kill(run.program_pid(), SIGTERM), 0);
        }
        ASSERT_EQ(run.wait_for_exit(), c.status);
        const auto ended = run.wait_for([&](const PaneScreen& s) { return has_row(s, c.last_line); });
        EXPECT_TRUE(ended) << last_text_row(run.capture());
        EXPECT_FALSE(has_row(run.capture(), "page 1 of 3 (100 dpi)" + more)) << "one page at a time";
        EXPECT_EQ(run.stty_after(), run.stty_before());
    }
}

}  // namespace
}  // namespace frontends::terminal::testing
