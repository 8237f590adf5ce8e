// The program printing for real, as a person runs it: each job reaches its destination
// whole, or is kept whole in prn-undelivered.pcl and one line on standard error says so,
// while the program's own behaviour and exit status stay as they are.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "printing/paper/pcl_decoder.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_folder.h"

namespace {

using test_support::ProgramRun;
using test_support::RunOptions;

// F1 on both plots: two jobs, then the program ends by itself with status 0.
constexpr const char* two_printouts = "1 Tab 1 F10 F1 F1";

ProgramRun run_printing_to(const std::string& printer, const std::string& read_back = "prn-undelivered.pcl") {
    RunOptions options;
    options.keys = two_printouts;
    options.environment = {{"FILTRESP_PRINTER", printer}, {"FILTRESP_PRINTER_TIMEOUT", "2"}};
    options.printer_file = read_back;
    return test_support::run_program(options);
}

// Two whole jobs, each a LaserJet job from reset to reset.
void expect_two_whole_jobs(const std::string& bytes) {
    const printing::Decoded decoded = printing::decode(bytes);
    ASSERT_TRUE(decoded.ok()) << decoded.error;
    int resets = 0;
    int form_feeds = 0;
    for (const auto& command : decoded.commands) {
        resets += command.spelling() == "E";
        form_feeds += command.spelling() == "FF";
    }
    EXPECT_EQ(resets, 4);
    EXPECT_EQ(form_feeds, 2);
}

TEST(Undelivered, EveryPrintoutThatCannotArriveIsKeptAndNamedOnStandardError) {
    const test_support::ScratchFolder scratch("fifo");
    const std::string folder = scratch.path().string();
    const std::string fifo = scratch.file("printer");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::string printer;
        std::string reason;
    };
    const Case cases[] = {
        {"a full disk", "/dev/full", "(cannot write /dev/full: No space left on device)"},
        {"a folder that does not exist", "/nonexistent/dir/x.pcl",
         "(cannot open /nonexistent/dir/x.pcl: No such file or directory)"},
        {"a file the system keeps read-only", "/proc/version", "(cannot "},
        {"a folder in the file's place", folder, "Is a directory)"},
        {"a FIFO nobody reads: refused at once, the program does not hang", fifo,
         "(no program reads from " + fifo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun r = run_printing_to(c.printer);
        EXPECT_EQ(r.exit_status, 0) << r.summary();
        EXPECT_FALSE(r.timed_out);
        const std::string line_start = "filtresp-script: 2 printouts did not reach " + c.printer + " ";
        EXPECT_EQ(r.err.rfind(line_start, 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("; kept in "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("/prn-undelivered.pcl\n"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
        expect_two_whole_jobs(r.printer);
    }
}

TEST(Undelivered, APrintoutThatArrivesLeavesNoKeepFileAndNoLine) {
    RunOptions options;
    options.keys = two_printouts;
    options.environment = {{"FILTRESP_PRINTER", "out.pcl"}};
    options.printer_file = "out.pcl";
    options.keep_dir = true;
    const ProgramRun r = test_support::run_program(options);
    EXPECT_EQ(r.exit_status, 0) << r.summary();
    EXPECT_EQ(r.err, "");
    expect_two_whole_jobs(r.printer);
    EXPECT_FALSE(std::filesystem::exists(r.dir / "prn-undelivered.pcl"));
    std::filesystem::remove_all(r.dir);
}

// The file size limit of ulimit -f (60,000 bytes: one printout and a bit) stops the
// second job as a full disk would: the file keeps the first whole, the second is kept,
// and the program lives to say so instead of dying of SIGXFSZ mid-job.
TEST(Undelivered, TheFileSizeLimitCostsAJobNotTheProgram) {
    RunOptions options;
    options.keys = two_printouts;
    options.printer_file = "prn.pcl";
    options.file_size_limit_bytes = 60000;
    options.keep_dir = true;
    const ProgramRun r = test_support::run_program(options);
    EXPECT_EQ(r.exit_status, 0) << r.summary();
    EXPECT_EQ(
        r.err.rfind("filtresp-script: 1 of 2 printouts did not reach prn.pcl (cannot write prn.pcl: File "
                    "too large); kept in ",
                    0),
        0u)
        << r.err;
    const printing::Decoded first = printing::decode(r.printer);
    ASSERT_TRUE(first.ok()) << first.error;
    const std::string kept = test_support::read_file(r.dir / "prn-undelivered.pcl");
    expect_two_whole_jobs(r.printer + kept);
    EXPECT_EQ(r.printer.size(), kept.size()) << "each file holds one whole job";
    std::filesystem::remove_all(r.dir);
}

// A write error the file system reports only at close (a network or FUSE one; here EIO
// injected by strace into every close of the printer file): the job may or may not be in
// the file, so it counts as not delivered and is kept.
TEST(Undelivered, AnErrorThatShowsOnlyAtCloseKeepsTheJob) {
    if (!std::filesystem::exists("/usr/bin/strace")) GTEST_SKIP() << "strace is not installed";
    test_support::ScratchFolder folder("undelivered-close");
    const std::string printer = folder.file("prn.pcl");
    RunOptions options;
    options.keys = two_printouts;
    options.program = "/usr/bin/strace";
    options.arguments = {"-f",
                         "-qq",
                         "-o",
                         "/dev/null",
                         "-P",
                         printer,
                         "-e",
                         "trace=close",
                         "-e",
                         "inject=close:error=EIO",
                         FILTRESP_BUILD_DIR "/filtresp-script"};
    // The sanitizers' leak check cannot run under ptrace.
    options.environment = {{"FILTRESP_PRINTER", printer}, {"ASAN_OPTIONS", "detect_leaks=0"}};
    options.printer_file = "prn-undelivered.pcl";
    const ProgramRun r = test_support::run_program(options);
    EXPECT_EQ(r.exit_status, 0) << r.summary();
    EXPECT_EQ(r.err.rfind("filtresp-script: 2 printouts did not reach " + printer + " (cannot write " +
                              printer + ": Input/output error); kept in ",
                          0),
              0u)
        << r.err;
    expect_two_whole_jobs(r.printer);
}

}  // namespace
