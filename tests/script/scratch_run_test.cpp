// The scripted front end end to end, as a subprocess: a small program of our own
// (scratch/scratch_program.cpp) runs through the same main as filtresp-script.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iterator>

#include "tests/support/run_program.h"

namespace {

using test_support::DriverFile;
using test_support::ProgramRun;
using test_support::RunOptions;
using test_support::text_row;

// Takes its options by value, so setting the program here leaves a caller's own copy, such as a
// row of a case table, unchanged.
ProgramRun run_scratch(RunOptions options) {
    options.program = SCRATCH_PROGRAM;
    return test_support::run_program(options);
}

// text_row gives a full row back with its trailing blanks, so the expected text is filled out to
// 80 characters before the two are compared.
std::string padded(std::string text) {
    text.resize(80, ' ');
    return text;
}

TEST(ScriptFrontend, EachDumpShowsTheScreenItsKeyMet) {
    const ProgramRun run = run_scratch({.keys = "e 12 F10 q"});
    ASSERT_EQ(run.exit_status, 7) << run.summary();
    // Each entry is row 1 as it stood when the program asked for a key: e, 1, 2, F10 and q make
    // five. The token 12 is typed as two keys, 49 and 50. F10 arrives as 0 and then 68, and the
    // second getch of that pair makes no dump of its own.
    const std::string rows_seen[] = {"", "ready", "ready[49]", "ready[49][50]", "ready[49][50][0 68]"};
    ASSERT_EQ(run.dumps.size(), std::size(rows_seen));
    for (std::size_t i = 0; i < run.dumps.size(); ++i) {
        SCOPED_TRACE(run.dumps[i].name);
        // Names count from one in four digits: i = 0 gives 0001, and i = 9 would give 0010.
        EXPECT_EQ(run.dumps[i].name, (i < 9 ? "000" : "00") + std::to_string(i + 1));
        EXPECT_EQ(text_row(run.dumps[i].text, 1), padded(rows_seen[i]));
        // Columns count from one, so after the five characters of "ready" the cursor is in column
        // 6.
        EXPECT_EQ(run.dumps[i].text.cursor_column, static_cast<int>(rows_seen[i].size()) + 1);
        EXPECT_FALSE(run.dumps[i].graphics);
    }
    ASSERT_TRUE(run.final_dump);
    EXPECT_EQ(text_row(run.final_dump->text, 1), padded("ready[49][50][0 68]"));
    EXPECT_TRUE(run.err.empty()) << run.err;
}

TEST(ScriptFrontend, RunningOutOfKeysEndsWithStatus3AndAFinalDump) {
    const ProgramRun run = run_scratch({.keys = "e 1"});
    EXPECT_EQ(run.exit_status, 3) << run.summary();
    EXPECT_EQ(run.err, "filtresp-script: out of keys while the program waits for one\n");
    // The first two getch calls use up e and 1. The third finds no key and adds no numbered dump,
    // so what the key 1 printed shows only in the final dump.
    EXPECT_EQ(run.dumps.size(), 2u);
    ASSERT_TRUE(run.final_dump);
    EXPECT_EQ(text_row(run.final_dump->text, 1), padded("ready[49]"));
}

TEST(ScriptFrontend, GraphicsScreensAreDumpedAsPictures) {
    const ProgramRun run = run_scratch({.keys = "g Enter"});
    ASSERT_EQ(run.exit_status, 0) << run.summary();
    ASSERT_EQ(run.dumps.size(), 2u);
    // The first dump is taken at the getch that reads g, still in text mode; the second at the
    // getch after the lines are drawn.
    EXPECT_FALSE(run.dumps[0].graphics);
    ASSERT_TRUE(run.dumps[1].graphics);
    const vpc::Framebuffer& screen = *run.dumps[1].graphics;
    EXPECT_EQ(screen.width_px, 640);
    EXPECT_EQ(screen.height_px, 480);
    // Both ends of a line are drawn: 0 to 11 lights twelve pixels, and (2,1) to (4,3) three on a
    // diagonal, all in colour 15, shown as F.
    EXPECT_EQ(test_support::pixel_art(screen, 0, 0, 12, 4),
              "FFFFFFFFFFFF\n"
              "..F.........\n"
              "...F........\n"
              "....F.......\n");
    ASSERT_TRUE(run.final_dump);
    EXPECT_FALSE(run.final_dump->graphics);
    EXPECT_EQ(text_row(run.final_dump->text, 1, 1, 10), "text again");
}

TEST(ScriptFrontend, TheDriverFileIsTheRunsOwn) {
    struct Case {
        const char* name;
        DriverFile driver;
        std::string text;
        const char* row;
    };
    // In both cases initgraph fails, and the program prints what graphresult gave: -3 when the
    // driver is not found, -4 when the file is not a valid driver.
    const Case cases[] = {
        {"no driver file", DriverFile::none, "", "graphics error -3"},
        {"a driver file that does not parse", DriverFile::given, "not a driver\n", "graphics error -4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = run_scratch({.keys = "g Enter", .driver = c.driver, .driver_text = c.text});
        // The error path reads one more key before it returns 1, so the script still needs its
        // Enter; without it the run would end with status 3, out of keys.
        EXPECT_EQ(run.exit_status, 1) << run.summary();
        ASSERT_TRUE(run.final_dump);
        EXPECT_EQ(text_row(run.final_dump->text, 1), padded(c.row));
    }
}

TEST(ScriptFrontend, SpeakerEventsAreLoggedWithoutWaiting) {
    const ProgramRun run = run_scratch({.keys = "s"});
    ASSERT_EQ(run.exit_status, 0) << run.summary();
    // The log holds one line per call, in order: sound(500), delay(100), and nosound() as a tone
    // of 0.
    EXPECT_EQ(run.speaker, (std::vector<std::string>{"tone 500", "pause 100", "tone 0"}));
}

TEST(ScriptFrontend, PrinterBytesReachTheFileTheMachineSettingNames) {
    // The length is given because the job holds a 0 byte, at which a plain C string would end. The
    // literal is split after \x1b because a hex escape takes in every hex digit that follows, and
    // E is one.
    const std::string job{
        "\x1b"
        "E\0\n\r\x1a",
        6};
    const ProgramRun standard = run_scratch({.keys = "p"});
    ASSERT_EQ(standard.exit_status, 0) << standard.summary();
    EXPECT_EQ(standard.printer, job);

    const ProgramRun named = run_scratch(
        {.keys = "p", .environment = {{"FILTRESP_PRINTER", "job.pcl"}}, .printer_file = "job.pcl"});
    ASSERT_EQ(named.exit_status, 0) << named.summary();
    EXPECT_EQ(named.printer, job);
}

TEST(ScriptFrontend, ExitFromInsideTheProgramLeavesAFinalDump) {
    const ProgramRun run = run_scratch({.keys = "x"});
    EXPECT_EQ(run.exit_status, 5) << run.summary();
    ASSERT_TRUE(run.final_dump);
    EXPECT_EQ(text_row(run.final_dump->text, 1, 1, 3), "bye");
}

TEST(ScriptFrontend, AHungProgramIsKilledAtTheTimeout) {
    // After h the program never asks for another key, so running out of keys cannot end it and
    // only the time limit does.
    const ProgramRun run = run_scratch({.keys = "h", .timeout_ms = 300});
    EXPECT_TRUE(run.timed_out);
    EXPECT_EQ(run.signal, SIGKILL) << run.summary();
    // A process ended by a signal has no exit status, hence -1 beside the signal.
    EXPECT_EQ(run.exit_status, -1);
}

// Refusals come before the program runs: no dump, status 2, one line that says why.
TEST(ScriptFrontend, BadInputStopsBeforeTheProgramRuns) {
    struct Case {
        const char* name;
        RunOptions options;
        const char* says;
    };
    const Case cases[] = {
        {"a key script token", {.keys = "e #300"}, "'#300'"},
        {"an empty printer setting",
         {.keys = "e", .environment = {{"FILTRESP_PRINTER", ""}}},
         "FILTRESP_PRINTER"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = run_scratch(c.options);
        EXPECT_EQ(run.exit_status, 2) << run.summary();
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        // The token e alone is valid and would have led to a dump at the first getch, so an empty
        // list shows that the program never got that far.
        EXPECT_TRUE(run.dumps.empty());
        EXPECT_FALSE(run.final_dump);
    }
}

#if HAVE_FILTRESP_SCRIPT
// The README's demo, on the real program: the form, the two plots, the blank end.
TEST(ScriptFrontend, TheDemoRunsTheProgramToItsEnd) {
    std::ifstream file(FRONTEND_SCRIPT_DIR "/demo.keys");
    ASSERT_TRUE(file);
    const std::string keys{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const ProgramRun run = test_support::run_program({.keys = keys});
    ASSERT_EQ(run.exit_status, 0) << run.summary();
    // Also guards the next line, where size() - 2 would wrap round to a huge index if there were
    // fewer than two dumps.
    ASSERT_GE(run.dumps.size(), 2u);
    EXPECT_TRUE(run.dumps[run.dumps.size() - 2].graphics);  // the magnitude screen
    EXPECT_TRUE(run.dumps.back().graphics);                 // the phase screen
    ASSERT_TRUE(run.final_dump);
    EXPECT_FALSE(run.final_dump->graphics);
    const auto& cells = run.final_dump->text.cells;
    const vpc::Cell white_on_black{' ', 0x0F};
    // The count must equal the whole screen, so a single leftover character or a cell in another
    // attribute fails the test.
    EXPECT_EQ(std::count(cells.begin(), cells.end(), white_on_black), vpc::text_columns * vpc::text_rows);
}
#endif

}  // namespace
