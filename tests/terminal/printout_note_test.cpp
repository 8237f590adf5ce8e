// Where a printout went, as a person sees it in a real terminal: on the row below the
// plot's picture while the program runs, and in one line on the restored terminal when
// some did not arrive.
#include <gtest/gtest.h>

#include <string>

#include "tmux.h"

namespace frontends::terminal::testing {
namespace {

bool shows(const PaneScreen& screen, const std::string& text) {
    for (int row = 1; row <= screen.rows; ++row)
        if (screen.row_text(row).find(text) != std::string::npos) return true;
    return false;
}

TEST(PrintoutNote, TheRowBelowThePictureSaysWhereEachPrintoutWentAndTheEndSaysWhatDidNotArrive) {
    if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
    TmuxRun run(80, 40, {{"FILTRESP_PRINTER", "/dev/full"}});
    ASSERT_TRUE(run.wait_for([](const PaneScreen& s) { return s.at(20, 3).ch == "╔"; })) << "no form";
    run.type("1");
    run.send_keys({"Tab"});
    run.type("1");
    run.send_keys({"F10"});
    ASSERT_TRUE(run.wait_for([](const PaneScreen& s) { return s.at(20, 3).ch != "╔"; })) << "no plot";
    run.send_keys({"F1"});
    const auto noted =
        run.wait_for([](const PaneScreen& s) { return shows(s, "Printout 1 did not reach /dev/full"); });
    ASSERT_TRUE(noted) << "no note below the picture:\n" << run.capture().row_text(40);
    EXPECT_TRUE(shows(*noted, "Printout 1 did not reach /dev/full; kept in prn-undelivered.pcl"));
    EXPECT_FALSE(shows(*noted, "Printout 2"));

    run.send_keys({"F1"});
    // The phase plot's F1 also ends the program: its note is gone with the screen.
    ASSERT_EQ(run.wait_for_exit(), 0) << "the status is the program's own";
    const auto after = run.wait_for([](const PaneScreen& s) { return shows(s, "filtresp: 2 printouts"); });
    ASSERT_TRUE(after) << "no line on the restored terminal:\n" << run.capture().row_text(1);
    EXPECT_TRUE(
        shows(*after, "filtresp: 2 printouts did not reach /dev/full (cannot write /dev/full: No space"));
}

// Under ulimit -f (117 blocks of 512 bytes: one printout and a bit) the second job fails
// as on a full disk: the program carries on, ends with its own status and says so, the
// terminal restored, instead of dying of SIGXFSZ in the middle of the job.
TEST(PrintoutNote, TheFileSizeLimitCostsAJobNotTheProgram) {
    if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
    TmuxRun run(80, 40, {}, "/bin/sh", {"-c", "ulimit -f 117 && exec '" + filtresp_path() + "'"});
    ASSERT_TRUE(run.wait_for([](const PaneScreen& s) { return s.at(20, 3).ch == "╔"; })) << "no form";
    run.type("1");
    run.send_keys({"Tab"});
    run.type("1");
    run.send_keys({"F10"});
    ASSERT_TRUE(run.wait_for([](const PaneScreen& s) { return s.at(20, 3).ch != "╔"; })) << "no plot";
    run.send_keys({"F1"});
    ASSERT_TRUE(run.wait_for([](const PaneScreen& s) { return shows(s, "Printout 1 went to prn.pcl"); }))
        << run.capture().row_text(40);
    run.send_keys({"F1"});
    ASSERT_EQ(run.wait_for_exit(), 0) << "the status is the program's own";
    const auto after =
        run.wait_for([](const PaneScreen& s) { return shows(s, "filtresp: 1 of 2 printouts"); });
    ASSERT_TRUE(after) << "no line on the restored terminal:\n" << run.capture().row_text(1);
    // The line is wider than the terminal: its first row holds the reason's start.
    EXPECT_TRUE(
        shows(*after, "filtresp: 1 of 2 printouts did not reach prn.pcl (cannot write prn.pcl: File"));
    EXPECT_EQ(run.stty_after(), run.stty_before());
}

// FILTRESP_PRINTER is the user's text, and may hold anything: on the note's row and in
// the last line its bytes are shown, never obeyed (a cleared screen, a new window title).
TEST(PrintoutNote, APrinterNameWithEscapeBytesIsShownAsTheirNumbers) {
    if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
    TmuxRun run(100, 40, {{"FILTRESP_PRINTER", "/nonexistent/\x1b[2J\x1b]2;owned\x07x"}});
    ASSERT_TRUE(run.wait_for([](const PaneScreen& s) { return s.at(20, 3).ch == "╔"; })) << "no form";
    run.type("1");
    run.send_keys({"Tab"});
    run.type("1");
    run.send_keys({"F10"});
    ASSERT_TRUE(run.wait_for([](const PaneScreen& s) { return s.at(20, 3).ch != "╔"; })) << "no plot";
    run.send_keys({"F1"});
    const std::string shown = "/nonexistent/\\x1b[2J\\x1b]2;owned\\x07x";
    EXPECT_TRUE(run.wait_for([&](const PaneScreen& s) {
        return shows(s, "Printout 1 did not reach " + shown + "; kept in prn-undelivered.pcl");
    })) << "the note:\n"
        << run.capture().row_text(26) << "\n"
        << run.capture().row_text(40);
    run.send_keys({"Enter"});
    run.send_keys({"Enter"});
    ASSERT_EQ(run.wait_for_exit(), 0);
    EXPECT_TRUE(run.wait_for([&](const PaneScreen& s) {
        return shows(s, "filtresp: 1 printout did not reach " + shown + " (");
    })) << run.capture().row_text(1);
}

}  // namespace
}  // namespace frontends::terminal::testing
