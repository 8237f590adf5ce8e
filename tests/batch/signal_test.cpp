// A signal from outside (SIGTERM, Ctrl-C, a hang-up) ends a scripted or batch run at once
// where it waits on something outside, and only once what it wrote is whole and said:
// the printout kept, gnuplot stopped, no half file or scratch file left. Each waiting
// program here sends the signal itself, as soon as it runs.
#include <signal.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "batch_support.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using batch_test::read_bytes;
using batch_test::TempDir;

// Gone, not only killed: the run waited for it.
bool still_running(const fs::path& pid_file) {
    const std::string text = read_bytes(pid_file);
    if (text.empty()) return false;
    return ::kill(std::stoi(text), 0) == 0 || errno != ESRCH;
}

TEST(RunSignals, ASignalDuringAPrinterWaitKeepsTheJobAndEndsTheRunByIt) {
    test_support::RunOptions options;
    options.keys = "1 Tab 1 F10 F1 Enter Enter";
    // The command never reads its job: the printout waits on it until the signal.
    options.environment = {{"FILTRESP_PRINTER", "|echo $$ > command.pid; kill -TERM $PPID; exec sleep 600"},
                           {"FILTRESP_PRINTER_TIMEOUT", "60"}};
    options.keep_dir = true;
    const test_support::ProgramRun run = test_support::run_program(options);
    EXPECT_EQ(run.signal, SIGTERM) << run.summary();
    EXPECT_FALSE(run.timed_out);
    const std::string kept = read_bytes(run.dir / "prn-undelivered.pcl");
    EXPECT_TRUE(kept.starts_with("\x1b"
                                 "E") &&
                kept.ends_with("\x1b"
                               "E"))
        << kept.size() << " bytes kept";
    EXPECT_NE(run.err.find("(the program was ended before the printer had the job); kept in "),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(still_running(run.dir / "command.pid"));
    std::error_code ignored;
    fs::remove_all(run.dir, ignored);
}

TEST(RunSignals, ASignalWhileGnuplotDrawsStopsItAndLeavesEveryFileWhole) {
    const TempDir tools;
    const fs::path gnuplot =
        tools.write("gnuplot", "#!/bin/sh\necho $$ > gnuplot.pid\nkill -TERM $PPID\nexec sleep 1000\n");
    fs::permissions(gnuplot, fs::perms::owner_all);
    const fs::path file = tools.write("f.txt", "1 0 -1\n1 -1.8 0.9025\n");
    test_support::RunOptions options;
    options.arguments = {"--coefficients", file.string(), "--out", "out", "--plots", "--quiet"};
    options.script_keys = false;
    options.environment = {{"PATH", tools.path().string() + ":/usr/bin:/bin"}};
    options.keep_dir = true;
    const test_support::ProgramRun run = test_support::run_program(options);
    EXPECT_EQ(run.signal, SIGTERM) << run.summary();
    EXPECT_NE(run.err.find("gnuplot plots.gp was stopped: the program was ended"), std::string::npos)
        << run.err;
    EXPECT_FALSE(still_running(run.dir / "out" / "gnuplot.pid"));
    // What the run wrote before gnuplot is there, whole; nothing of its scratch.
    for (const char* name : {"magnitude.png", "phase.png", "response.csv", "summary.txt", "report.html"})
        EXPECT_TRUE(fs::exists(run.dir / "out" / name)) << name;
    EXPECT_TRUE(read_bytes(run.dir / "out" / "report.html").ends_with("</html>\n"));
    for (const auto& entry : fs::directory_iterator(run.dir / "out")) {
        const std::string name = entry.path().filename().string();
        EXPECT_FALSE(name.starts_with(".") || name.ends_with(".part") || name == "printout.pcl") << name;
    }
    std::error_code ignored;
    fs::remove_all(run.dir, ignored);
}

}  // namespace
