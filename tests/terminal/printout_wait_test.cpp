// A printout that waits on its printer, in a real terminal: Ctrl-C and the signals that
// end the program end the wait at once, the job is kept and the one line names it; the
// print command gets nothing of the terminal.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "tests/support/silent_printers.h"
#include "tmux.h"

namespace frontends::terminal::testing {
namespace {

// Rows one after the other, so that a line wrapped at the pane's edge reads whole.
bool shows(const PaneScreen& screen, const std::string& text) {
    std::string all;
    for (int row = 1; row <= screen.rows; ++row) all += screen.row_text(row);
    return all.find(text) != std::string::npos;
}

// The magnitude plot of 1 + z^-1 on the screen, then F1.
void print_the_plot(TmuxRun& run) {
    ASSERT_TRUE(run.wait_for([](const PaneScreen& s) { return s.at(20, 3).ch == "╔"; })) << "no form";
    run.type("1");
    run.send_keys({"Tab"});
    run.type("1");
    run.send_keys({"F10"});
    ASSERT_TRUE(run.wait_for([](const PaneScreen& s) { return s.at(20, 3).ch != "╔"; })) << "no plot";
    run.send_keys({"F1"});
}

class PrintoutWait : public ::testing::Test {
protected:
    void SetUp() override {
        if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
    }
};

// Each printer here would hold the printout far longer than the test waits: a CUPS server
// and a name server that never answer, a command and a FIFO that never read; the
// timeout is 60 s.
TEST_F(PrintoutWait, CtrlCOrASignalEndsTheWaitAtOnceAndTheJobIsKept) {
    const test_support::SilentListener cups;
    const test_support::SilentResolver resolver;
    struct Case {
        const char* name;
        std::string printer;
        std::string where;
        std::function<bool(const TempFolder&)> waiting;  // the printout is under way
        int signal_number;                               // 0: Ctrl-C typed
        std::string how_far = "";                        // a FIFO cannot take back what it took
    };
    const auto cups_asked = [&cups](const TempFolder&) { return cups.connections() > 0; };
    const auto name_asked = [&resolver](const TempFolder&) { return resolver.questions() > 0; };
    const auto command_started = [](const TempFolder& folder) {
        return std::filesystem::exists(folder.file("started"));
    };
    // The FIFO's reader is the test, which never reads: its 4 KiB are full long before
    // the job's end.
    int fifo_reader = -1;
    const auto fifo_full = [&fifo_reader](const TempFolder& folder) {
        if (fifo_reader < 0) {
            const std::string path = folder.file("printer.fifo");
            if (::mkfifo(path.c_str(), 0600) != 0) return false;
            fifo_reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            ::fcntl(fifo_reader, F_SETPIPE_SZ, 4096);
        }
        int waiting = 0;
        return ::ioctl(fifo_reader, FIONREAD, &waiting) == 0 && waiting > 0;
    };
    const Case cases[] = {
        {"a CUPS server that never answers, Ctrl-C", "cups:office", "CUPS queue office", cups_asked, 0},
        {"a CUPS server that never answers, SIGTERM", "cups:office", "CUPS queue office", cups_asked,
         SIGTERM},
        {"a name server that never answers, Ctrl-C", "socket://printer.filtresp.test",
         "socket://printer.filtresp.test:9100", name_asked, 0},
        {"a command that never reads, SIGHUP", "|touch started; exec sleep 600",
         "|touch started; exec sleep 600", command_started, SIGHUP},
        {"a FIFO that is never read, Ctrl-C", "printer.fifo", "printer.fifo", fifo_full, 0,
         " after 4096 of "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.printer.rfind("socket:", 0) == 0 && !resolver.started()) {
            ADD_FAILURE() << "no name server of the test's own: " << resolver.error();
            continue;
        }
        TmuxRun run(100, 40,
                    {{"FILTRESP_PRINTER", c.printer},
                     {"CUPS_SERVER", cups.address()},
                     {"FILTRESP_PRINTER_TIMEOUT", "60"}});
        c.waiting(run.folder());  // the FIFO made before the printout opens it
        print_the_plot(run);
        ASSERT_TRUE(wait_until([&] { return c.waiting(run.folder()); })) << "the printout never started";
        if (c.signal_number == 0) {
            run.send_keys({"C-c"});
        } else {
            const int pid = run.program_pid();
            ASSERT_GT(pid, 0);
            ASSERT_EQ(kill(pid, c.signal_number), 0);
        }
        // Only the person ended the wait: the printer would have held it past this.
        EXPECT_EQ(run.wait_for_exit(), 128 + (c.signal_number == 0 ? SIGINT : c.signal_number));
        EXPECT_EQ(run.stty_after(), run.stty_before());
        const std::string kept = read_file(run.folder().file("prn-undelivered.pcl"));
        // A job begins and ends with the printer's reset.
        EXPECT_GT(kept.size(), 40000u) << "the job is kept whole";
        EXPECT_TRUE(kept.starts_with("\x1b"
                                     "E") &&
                    kept.ends_with("\x1b"
                                   "E"));
        const std::string line = "filtresp: 1 printout did not reach " + c.where +
                                 " (the program was ended before the printer had the job" + c.how_far;
        EXPECT_TRUE(run.wait_for([&](const PaneScreen& s) { return shows(s, line); }))
            << "no line on the restored terminal:\n"
            << run.capture().row_text(1) << "\n"
            << run.capture().row_text(2);
    }
    if (fifo_reader >= 0) ::close(fifo_reader);
}

// The terminal the program draws on is its own: a print command that could write on it
// would scribble on the screen, and one left running would keep it open.
TEST_F(PrintoutWait, APrintCommandHasNoDescriptorOfTheProgramBeyondItsThree) {
    // The shell's own descriptors: its redirections are done in a subshell.
    TmuxRun run(80, 25,
                {{"FILTRESP_PRINTER", "|cat > /dev/null; (ls /proc/$$/fd) > fds.tmp; mv fds.tmp fds"}});
    print_the_plot(run);
    ASSERT_TRUE(wait_until([&] { return !read_file(run.folder().file("fds")).empty(); }));
    EXPECT_EQ(read_file(run.folder().file("fds")), "0\n1\n2\n");
    run.send_keys({"Enter"});
    run.send_keys({"Enter"});
    EXPECT_EQ(run.wait_for_exit(), 0);
}

}  // namespace
}  // namespace frontends::terminal::testing
