// Type-ahead through the scripted front end: the same screens as typing, --again after
// a run, and coefficient files the form cannot take.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/batch/batch_support.h"

namespace {

using batch_test::expect_same_run;
using batch_test::TempDir;
namespace fs = std::filesystem;
using test_support::DriverFile;
using test_support::ProgramRun;
using test_support::RunOptions;

// Only the keys are required. The defaults mean no arguments, no environment entries and an empty
// path for standard input. The other options, such as the driver file, keep what RunOptions gives
// them, so a test that needs to change those builds its own RunOptions.
ProgramRun run(const std::string& keys, std::vector<std::string> arguments = {},
               vpc::Environment environment = {}, std::filesystem::path standard_input = {}) {
    RunOptions options;
    options.standard_input = std::move(standard_input);
    options.keys = keys;
    options.arguments = std::move(arguments);
    options.environment = std::move(environment);
    return test_support::run_program(options);
}

// One run with every key scripted is the reference. Each case then moves part of the same input
// into the arguments and leaves the rest to the script, and the two runs have to match.
TEST(TypeAhead, ReachesTheSameScreensAsTyping) {
    const TempDir dir;
    // Both files hold the filter that the reference run types as 1 Down 1 Tab 1: numerator 1, 1
    // and denominator 1. The MATLAB one names the denominator first and spells the numerator
    // 1.0e+00, so neither order nor spelling may reach the screens.
    const std::string file = dir.write("filter.txt", "# 1 + z^-1\n1, 1\n1\n").string();
    const std::string matlab = dir.write("filter.m", "a = [1];\r\nb = [1.0e+00, 1.0e+00];\r\n").string();
    const ProgramRun typed = run("1 Down 1 Tab 1 F1 Enter F10 F1 Enter");
    ASSERT_EQ(typed.exit_status, 0) << typed.summary();
    // Makes sure the reference got as far as printing; a run that stopped early would be a poor
    // measure for the others.
    ASSERT_FALSE(typed.printer.empty());
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        const char* keys;
    };
    // In each row, the arguments followed by the keys add up to the reference's sequence. In the
    // second, "1 Down" and "1 Tab" come from the two options and the script goes on with "1 F1
    // Enter", so the cut may fall anywhere between two keys.
    const Case cases[] = {
        {"--type", {"--type", "1 Down 1 Tab 1"}, "F1 Enter F10 F1 Enter"},
        {"--type twice", {"--type", "1 Down", "--type", "1 Tab"}, "1 F1 Enter F10 F1 Enter"},
        {"--coefficients", {"--coefficients", file}, "F1 Enter F10 F1 Enter"},
        {"--coefficients, then --type", {"--coefficients", file, "--type", "F1 Enter"}, "F10 F1 Enter"},
        {"all of it typed ahead", {"--type", "1 Down 1 Tab 1 F1 Enter F10 F1 Enter"}, ""},
        {"--coefficients - reads standard input", {"--coefficients", "-"}, "F1 Enter F10 F1 Enter"},
        {"as MATLAB writes it", {"--coefficients", matlab}, "F1 Enter F10 F1 Enter"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is offered as standard input in every row, though only the row with "-" asks
        // for it; for the others it must make no difference.
        const ProgramRun ahead = run(c.keys, c.arguments, {}, file);
        EXPECT_TRUE(ahead.err.empty()) << ahead.err;
        expect_same_run(typed, ahead);
    }
}

// The runs share one state folder, and each check depends on what the runs before it left there,
// so their order matters.
TEST(TypeAhead, AgainTypesTheLastRunsFormUpToItsF10) {
    const TempDir state;
    const vpc::Environment environment{{"XDG_STATE_HOME", state.path().string()}};
    const fs::path kept = state.path() / "filtresp" / "form-keys";

    // Corrections and help on the way are typed again as they were, the F10 that closed
    // the help too: the form's F10 is the last one before the plots.
    const ProgramRun first = run("1 Down 2 Bksp 1 Tab F1 F10 1 F10 Enter Enter", {}, environment);
    ASSERT_EQ(first.exit_status, 0) << first.summary();
    // The kept file is a heading line and then the keys up to the F10 that closes the form. That
    // key is left out, so a later run can add to the form before closing it.
    EXPECT_EQ(batch_test::read_bytes(kept), "filtresp form keys 1\n1 Down 2 Bksp 1 Tab F1 F10 1\n");

    // The script supplies only what the kept keys lack: the closing F10 and the two Enters after
    // it. Together they are the first run's keys again.
    const ProgramRun again = run("F10 Enter Enter", {"--again"}, environment);
    expect_same_run(first, again);

    // A run that ends without F10 typed no form to keep: the earlier one stays.
    const ProgramRun quit = run("7 F5", {}, environment);
    ASSERT_EQ(quit.exit_status, 0) << quit.summary();
    EXPECT_EQ(batch_test::read_bytes(kept), "filtresp form keys 1\n1 Down 2 Bksp 1 Tab F1 F10 1\n");

    // --again's own keys and those typed after them make the next state.
    const ProgramRun edited = run("Tab 5 F10 Enter Enter", {"--again"}, environment);
    ASSERT_EQ(edited.exit_status, 0) << edited.summary();
    // The kept keys end in "F10 1" and the script adds "Tab 5" before its F10, so the new state is
    // the old line with "Tab 5" at its end.
    EXPECT_EQ(batch_test::read_bytes(kept), "filtresp form keys 1\n1 Down 2 Bksp 1 Tab F1 F10 1 Tab 5\n");

    // A graphics start that failed after all the typing: the form is kept all the same.
    RunOptions failing;
    // These keys come without --again, so they replace the kept line instead of extending it.
    failing.keys = "3 Tab 4 F10 Enter";
    failing.driver = DriverFile::none;
    failing.environment = environment;
    EXPECT_EQ(test_support::run_program(failing).exit_status, 1);
    EXPECT_EQ(batch_test::read_bytes(kept), "filtresp form keys 1\n3 Tab 4\n");
}

// Keeping the keys is a side effect. When it fails, the run must neither report anything nor
// differ from a plain run.
TEST(TypeAhead, AStateThatCannotBeKeptChangesNothing) {
    const TempDir dir;
    const fs::path blocker = dir.write("not-a-folder", "x");
    const ProgramRun plain = run("1 Tab 1 F10 Enter Enter");
    const std::vector<vpc::Environment> environments = {
        {{"XDG_STATE_HOME", blocker.string()}},  // a file where its folder should be
        {},                                      // no home named at all
        {{"HOME", "/proc"}},                     // a folder no one may write in
    };
    for (const vpc::Environment& environment : environments) {
        const ProgramRun r = run("1 Tab 1 F10 Enter Enter", {}, environment);
        EXPECT_TRUE(r.err.empty()) << r.err;
        expect_same_run(plain, r);
    }
}

// Each refusal has to come before the first screen, with exit status 2 and one exact line on
// standard error. The rows share one state folder and run in the order listed.
TEST(TypeAhead, WhatCannotBeTypedIsOneLineBeforeAnythingIsDrawn) {
    const TempDir dir;
    const fs::path state = dir.path() / "state";
    // The folder exists but form-keys does not, so the first --again row meets a missing file. The
    // later rows create it, which is why that row has to stay ahead of them.
    fs::create_directories(state / "filtresp");
    const std::string kept = (state / "filtresp" / "form-keys").string();
    const auto file = [&](const char* name, const char* text) { return dir.write(name, text).string(); };
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        // Called just before its own row's run, so a row can change the state folder without
        // disturbing the rows above it.
        std::function<void()> prepare;
        std::string error;
    };
    const std::string too_long = file("long.txt", "1 12345678901\n1\n");
    const std::string two_points = file("points.txt", "1\n1.5.0\n");
    // The heading is valid and only the key is wrong: #300 lies beyond #255, the largest raw byte.
    const std::string damaged = "filtresp form keys 1\nF10 #300\n";
    const std::string fifo = (dir.path() / "fifo").string();
    // Opening a FIFO for reading normally waits until someone opens it for writing, and here no
    // one does. The row passes only if the program turns the path down instead of waiting on it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const Case cases[] = {
        {"a number too large for ten characters",
         {"--coefficients", too_long},
         [] {},
         too_long + " line 1: '12345678901' does not fit a field: ten characters hold at most 9999999999"},
        {"a second point",
         {"--coefficients", two_points},
         [] {},
         two_points + " line 2: '1.5.0' is not a number"},
        {"a file that is not there",
         {"--coefficients", dir.path() / "nothing.txt"},
         [] {},
         "--coefficients: cannot read " + (dir.path() / "nothing.txt").string() +
             ": No such file or directory"},
        {"a folder",
         {"--coefficients", dir.path().string()},
         [] {},
         "--coefficients: cannot read " + dir.path().string() + ": not a file"},
        {"nothing on standard input", {"--coefficients", "-"}, [] {}, "standard input: no coefficients"},
        {"a file whose every read fails",
         {"--coefficients", "/proc/self/mem"},
         [] {},
         "--coefficients: cannot read /proc/self/mem: Input/output error"},
        {"a file larger than it says",
         {"--coefficients", "/proc/kallsyms"},
         [] {},
         "--coefficients: /proc/kallsyms: too large for a coefficient file"},
        {"a FIFO, which no one writes",
         {"--coefficients", fifo},
         [] {},
         "--coefficients: cannot read " + fifo + ": not a file"},
        {"a bad key in --type",
         {"--type", "1 #256"},
         [] {},
         "--type: key script: '#256' is not a raw byte (#0 to #255)"},
        {"--again with no earlier run",
         {"--again"},
         [] {},
         "--again: no earlier run to type again (" + kept + " does not exist)"},
        {"--again with a damaged state",
         {"--again"},
         [&] { dir.write("state/filtresp/form-keys", damaged); },
         "--again: " + kept + " is damaged: key script: '#300' is not a raw byte (#0 to #255)"},
        {"--again with the state a link to a file whose every read fails",
         {"--again"},
         [&] {
             // The row above left a regular file at this path, and create_symlink fails where
             // something already exists.
             fs::remove(kept);
             fs::create_symlink("/proc/self/mem", kept);
         },
         "--again: cannot read " + kept + ": Input/output error"},
        {"an unknown argument",
         {"--coefficient", too_long},
         [] {},
         "unknown argument '--coefficient' (filtresp-script --help lists the options)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        // These keys would carry a run through to its plots, so empty dumps show that the argument
        // stopped it and not a lack of keys.
        const ProgramRun r = run("F10 Enter Enter", c.arguments, {{"XDG_STATE_HOME", state.string()}});
        EXPECT_EQ(r.exit_status, 2) << r.summary();
        // Comparing the whole text also rules out a second line or a warning beside the error.
        EXPECT_EQ(r.err, "filtresp-script: " + c.error + "\n");
        EXPECT_TRUE(r.dumps.empty()) << "something was drawn";
        EXPECT_FALSE(r.final_dump);
    }
}

// Neither key script nor graphics driver is supplied, so both options have to be answered before
// the program looks for either.
TEST(TypeAhead, HelpAndVersionNeedNothingElse) {
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        RunOptions options;
        options.arguments = {option};
        options.script_keys = false;
        options.driver = DriverFile::none;
        const ProgramRun r = test_support::run_program(options);
        EXPECT_EQ(r.exit_status, 0) << r.summary();
        EXPECT_TRUE(r.err.empty());
        EXPECT_TRUE(r.out.starts_with(std::string(option) == "--help" ? "usage: filtresp-script "
                                                                      : "filtresp-script 1."))
            << r.out;
    }
}

}  // namespace
