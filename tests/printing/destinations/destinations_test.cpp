// Every kind of destination against the real thing: a CUPS scheduler of the test's own,
// a listener on a loopback port, commands run by the shell, PDF and PNG files read back
// by independent readers. A job arrives whole, byte for byte; one that cannot is kept
// whole in prn-undelivered.pcl and named in one line on standard error; the exit status
// is the program's own either way.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "frontends/script/png_image.h"
#include "printing/paper/printout.h"
#include "tests/printing/destinations/cups_daemon.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/silent_printers.h"

namespace {

using test_support::ProgramRun;
using test_support::RunOptions;

constexpr const char* one_printout = "1 Tab 1 F10 F1 Enter";  // the magnitude plot
constexpr const char* two_printouts = "1 Tab 1 F10 F1 F1";    // and the phase plot

// Runs the script front end once with these keys and this environment. The printer member of the
// result holds the file named by read_back; by default that is the file of undelivered jobs, so an
// empty string there means nothing was kept back.
ProgramRun run(const char* keys, vpc::Environment environment,
               const std::string& read_back = "prn-undelivered.pcl", int timeout_ms = 60000) {
    RunOptions options;
    options.timeout_ms = timeout_ms;
    options.keys = keys;
    // emplace does nothing if PATH is already there, so a test can bring its own.
    environment.emplace("PATH", "/usr/bin:/bin");
    options.environment = std::move(environment);
    options.printer_file = read_back;
    return test_support::run_program(options);
}

// What the program sends to a plain file for each plot: the jobs every destination
// must receive.
struct Jobs {
    std::string magnitude;
    std::string phase;
};
// The static makes the two runs happen once, at the first call; later calls return the same jobs.
// With no printer set the program writes to prn.pcl.
const Jobs& reference_jobs() {
    static const Jobs jobs = [] {
        const ProgramRun one = run(one_printout, {}, "prn.pcl");
        const ProgramRun two = run(two_printouts, {}, "prn.pcl");
        // The second run prints the magnitude plot and then the phase plot into one file, so the
        // phase job is what follows the length of the first run's file: with 100 and 250 bytes,
        // bytes 100 to 249. The min keeps substr from throwing if the second file is the shorter
        // one; the phase job is then empty.
        return Jobs{one.printer, two.printer.substr(std::min(one.printer.size(), two.printer.size()))};
    }();
    return jobs;
}

std::string read_whole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The program ended as it always does, every job kept, and the one line says so.
void expect_kept(const ProgramRun& r, const std::string& where, const std::string& reason) {
    EXPECT_EQ(r.exit_status, 0) << r.summary();
    EXPECT_FALSE(r.timed_out);
    // The kept file holds the jobs end to end in the order they were printed, so callers must have
    // run two_printouts.
    EXPECT_EQ(r.printer, reference_jobs().magnitude + reference_jobs().phase) << "both jobs kept whole";
    const std::string line = "filtresp-script: 2 printouts did not reach " + where + " (";
    // rfind with position 0 can match at the start alone, so this is a test for a prefix.
    EXPECT_EQ(r.err.rfind(line, 0), 0u) << r.err;
    EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
    // The slash after "kept in" requires an absolute path, which tells the user where the file is
    // whatever folder the program ran in.
    EXPECT_NE(r.err.find("; kept in /"), std::string::npos) << r.err;
    // Exactly one newline: two lost printouts share one line, and a reason of several lines would
    // fail here.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // A server's or a command's words, or the setting itself, never reach the terminal raw.
    EXPECT_EQ(std::count_if(r.err.begin(), r.err.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\n'; }),
              0)
        << r.err;
}

TEST(Cups, AJobPrintedToARawQueueArrivesByteForByte) {
    const printing_test::CupsDaemon cups;
    // No cupsd is a reason to skip, but one that is installed and does not start fails the test
    // below, so that CUPS does not go untested unnoticed.
    if (!cups.installed()) GTEST_SKIP() << cups.error();
    ASSERT_TRUE(cups.started()) << "cupsd is installed but does not start, so CUPS is untested: "
                                << cups.error();
    struct Case {
        const char* name;
        const char* printer;
    };
    for (const Case& c : {Case{"the queue by name", "cups:raw"}, Case{"the default queue", "cups:"}}) {
        SCOPED_TRACE(c.name);
        // Both rows print the same job, so the first one's output has to go or it would satisfy
        // the second.
        std::filesystem::remove(cups.output());
        const ProgramRun r =
            run(one_printout, {{"FILTRESP_PRINTER", c.printer}, {"CUPS_SERVER", cups.socket()}});
        EXPECT_EQ(r.exit_status, 0) << r.summary();
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.printer, "") << "nothing kept back";
        const std::string& job = reference_jobs().magnitude;
        // Guards the comparison that follows: an empty reference job would equal an empty device
        // file and prove nothing.
        ASSERT_GT(job.size(), 40000u);
        // The program hands the job to the scheduler, which writes the device file in its own
        // time, so the file is waited for. The comparison is inside EXPECT_TRUE to keep the binary
        // job out of the failure message.
        EXPECT_TRUE(cups.wait_for_output(job.size(), 30000) == job) << "the device file differs from the job";
    }
}

TEST(Cups, AMissingQueueOrServerKeepsTheJobs) {
    const printing_test::CupsDaemon cups;
    if (!cups.installed()) GTEST_SKIP() << cups.error();
    ASSERT_TRUE(cups.started()) << "cupsd is installed but does not start, so CUPS is untested: "
                                << cups.error();
    // Two different failures: here the scheduler answers but has no such queue, below there is no
    // socket to connect to at all.
    expect_kept(run(two_printouts, {{"FILTRESP_PRINTER", "cups:nosuch"}, {"CUPS_SERVER", cups.socket()}}),
                "CUPS queue nosuch", "CUPS has no queue nosuch");
    expect_kept(
        run(two_printouts, {{"FILTRESP_PRINTER", "cups:raw"}, {"CUPS_SERVER", "/nonexistent/cups.sock"}}),
        "CUPS queue raw", "cannot reach the CUPS server /nonexistent/cups.sock");
}

// A server that takes the connection and never answers must cost each printout the
// timeout, not libcups' own minute and more per wait.
TEST(Cups, AServerThatNeverAnswersCostsTheTimeoutAndKeepsTheJobs) {
    const test_support::SilentListener server;
    for (const char* printer : {"cups:office", "cups:"}) {
        SCOPED_TRACE(printer);
        // With a timeout of 1 s, two printouts should cost about 2 s. The limit of 20 s for the
        // whole run leaves room for a slow machine but ends a run that waits a minute, and
        // expect_kept then fails on timed_out.
        const ProgramRun r = run(two_printouts,
                                 {{"FILTRESP_PRINTER", printer},
                                  {"CUPS_SERVER", server.address()},
                                  {"FILTRESP_PRINTER_TIMEOUT", "1"}},
                                 "prn-undelivered.pcl", 20000);
        expect_kept(r, std::string(printer) == "cups:" ? "the default CUPS queue" : "CUPS queue office",
                    "the CUPS server did not answer within 1 s");
    }
}

// A printer's raw port on the loopback: each connection's bytes, once the peer closes.
class Listener {
public:
    // reads takes each connection to its end and records it; never_reads accepts and then leaves
    // the data lying, like a printer that has stalled.
    enum class Mode { reads, never_reads };
    // Binds to port 0, so the kernel picks a free port and getsockname tells which. The thread is
    // started last, when the socket already listens and fd_ and port_ are set, so a client can
    // connect as soon as the constructor returns.
    explicit Listener(Mode mode) : mode_(mode) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd_, 8) != 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            std::abort();
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    // The order matters: the thread uses fd_ until it has been joined, so the socket is closed
    // after that. The thread notices stop_ at its next turn, within about 50 ms if it is waiting
    // for a connection.
    ~Listener() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    int port() const { return port_; }
    // Returns a copy made under the lock, as the thread may be adding an entry at the same time.
    std::vector<std::string> connections() {
        const std::lock_guard lock(mutex_);
        return connections_;
    }

private:
    void serve() {
        std::vector<int> held;
        while (!stop_) {
            pollfd in{fd_, POLLIN, 0};
            // The short wait is what lets the loop look at stop_ again when nobody connects.
            if (::poll(&in, 1, 50) <= 0) continue;
            const int peer = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (peer < 0) continue;
            if (mode_ == Mode::never_reads) {
                // Held open and unread until the listener stops. Closing it would give the sender
                // an error at once instead of a printer that stalls.
                held.push_back(peer);
                continue;
            }
            std::string bytes;
            char chunk[65536];
            // A read of 0 means the peer has closed its side, so one entry is one whole
            // connection. Peers are served one after another, which keeps the entries in the order
            // of arrival.
            for (ssize_t n; (n = ::read(peer, chunk, sizeof chunk)) != 0;)
                if (n > 0) bytes.append(chunk, static_cast<std::size_t>(n));
            ::close(peer);
            // The lock is taken after the reading is done, so connections() does not have to wait
            // for a slow peer.
            const std::lock_guard lock(mutex_);
            connections_.push_back(std::move(bytes));
        }
        for (const int peer : held) ::close(peer);
    }

    Mode mode_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> connections_;
};

TEST(Socket, OneConnectionAJobAndTheBytesEqual) {
    Listener printer(Listener::Mode::reads);
    const ProgramRun r =
        run(two_printouts, {{"FILTRESP_PRINTER", "socket://127.0.0.1:" + std::to_string(printer.port())}});
    EXPECT_EQ(r.exit_status, 0) << r.summary();
    EXPECT_EQ(r.err, "");
    const auto connections = printer.connections();
    // Two printouts must make two connections. The ASSERT also protects the indexing below.
    ASSERT_EQ(connections.size(), 2u);
    EXPECT_TRUE(connections[0] == reference_jobs().magnitude);
    EXPECT_TRUE(connections[1] == reference_jobs().phase);
}

TEST(Socket, ARefusedConnectionAndAPrinterThatNeverReadsKeepTheJobs) {
    int free_port = 0;
    {
        // The listener is destroyed at the end of this block, which leaves a port number that was
        // free a moment ago and on which nobody listens.
        Listener gone(Listener::Mode::reads);
        free_port = gone.port();
    }
    // The port is written out, so the same string serves as the setting and as the name expected
    // in the message.
    const std::string refused = "socket://127.0.0.1:" + std::to_string(free_port);
    expect_kept(run(two_printouts, {{"FILTRESP_PRINTER", refused}}), refused, "Connection refused");

    Listener stuck(Listener::Mode::never_reads);
    const std::string never = "socket://127.0.0.1:" + std::to_string(stuck.port());
    expect_kept(run(two_printouts, {{"FILTRESP_PRINTER", never}, {"FILTRESP_PRINTER_TIMEOUT", "1"}}), never,
                "the printer did not take the whole job within 1 s");
}

// The name is looked up under the same timeout as the printer's answers.
TEST(Socket, ANameServerThatNeverAnswersCostsTheTimeoutAndKeepsTheJobs) {
    const test_support::SilentResolver resolver;
    if (!resolver.started()) GTEST_SKIP() << "no name server of the test's own: " << resolver.error();
    const std::string printer = "socket://printer.filtresp.test";
    // The setting has no port while the message shows the default one, hence the ":9100" added to
    // the expected name.
    expect_kept(run(two_printouts, {{"FILTRESP_PRINTER", printer}, {"FILTRESP_PRINTER_TIMEOUT", "1"}},
                    "prn-undelivered.pcl", 20000),
                printer + ":9100", "cannot find printer.filtresp.test within 1 s");
}

TEST(Command, EachJobIsPipedToTheCommandAndItsEndIsChecked) {
    test_support::ScratchFolder folder("printing-command");
    const std::string out = (folder.path() / "jobs.pcl").string();
    // The command runs once for each job, so it has to append: with a single > the phase job would
    // replace the magnitude job.
    const ProgramRun r = run(two_printouts, {{"FILTRESP_PRINTER", "|cat >> '" + out + "'"}});
    EXPECT_EQ(r.exit_status, 0) << r.summary();
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(read_whole(out) == reference_jobs().magnitude + reference_jobs().phase);

    // A command whose first word starts with "-" is the user's command, not options of sh.
    const auto bin = folder.path() / "bin";
    std::filesystem::create_directory(bin);
    const std::string dashed_out = (folder.path() / "dashed.pcl").string();
    // The stream is a temporary, closed at the end of the statement; Linux refuses to execute a
    // file that is still open for writing.
    std::ofstream(bin / "-print") << "#!/bin/sh\nexec cat >> '" << dashed_out << "'\n";
    std::filesystem::permissions(bin / "-print", std::filesystem::perms::owner_all);
    // The folder comes first in PATH, so the shell finds -print by its name alone. The rest of the
    // path is still needed for cat.
    const ProgramRun dashed =
        run(two_printouts, {{"FILTRESP_PRINTER", "|-print"}, {"PATH", bin.string() + ":/usr/bin:/bin"}});
    EXPECT_EQ(dashed.err, "");
    EXPECT_TRUE(read_whole(dashed_out) == reference_jobs().magnitude + reference_jobs().phase);

    struct Case {
        const char* name;
        std::string command;
        std::string reason;
    };
    // Each command fails in its own way. $$ is the shell's own number, so the shell itself dies of
    // the signal; exec 0<&- closes the input while the command lives on a little longer; 127 is
    // the shell's status for a command it cannot find. In the last row printf emits real ESC and
    // BEL bytes, and the message must show them as the visible text \x1b and \x07.
    const Case cases[] = {
        {"a failing command, its words", "|cat > /dev/null; echo 'lpr: no such printer' >&2; exit 3",
         "the command ended with status 3: lpr: no such printer"},
        {"a command killed by a signal", "|kill -9 $$", "the command "},
        {"a command that closes its input at once", "|exec 0<&-; sleep 0.2", "bytes of the job unread"},
        {"a command that is not there", "|no-such-command-here", "status 127: "},
        {"a command whose words hold escape sequences",
         "|cat > /dev/null; printf '\\033]0;owned\\007\\033[2Jgone' >&2; exit 1",
         "the command ended with status 1: \\x1b]0;owned\\x07\\x1b[2Jgone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The command is expected in the message as it was set, with its leading bar.
        expect_kept(run(two_printouts, {{"FILTRESP_PRINTER", c.command}}), c.command, c.reason);
    }
    // cat takes the whole job first, so what runs into the timeout is the wait for the command's
    // end, not the writing.
    expect_kept(run(two_printouts,
                    {{"FILTRESP_PRINTER", "|cat > /dev/null; sleep 30"}, {"FILTRESP_PRINTER_TIMEOUT", "1"}}),
                "|cat > /dev/null; sleep 30", "the command did not end within 1 s and was stopped");

    // Stopped with its process group: what it started in the background goes with it.
    const std::string pids = (folder.path() / "pids").string();
    // $! is the number of the background sleep, appended once for each printout. The final wait
    // keeps the shell alive past the timeout, so that it has to be stopped.
    const std::string started = "|cat > /dev/null; sleep 30 & echo $! >> '" + pids + "'; wait";
    expect_kept(run(two_printouts, {{"FILTRESP_PRINTER", started}, {"FILTRESP_PRINTER_TIMEOUT", "1"}}),
                started, "the command did not end within 1 s and was stopped");
    std::ifstream started_pids(pids);
    int count = 0;
    // Gone, or ended and not yet reaped by whoever inherited it.
    const auto ended = [](pid_t pid) {
        // The stat file begins with the number, the name in parentheses and the state. Reading by
        // words works because "(sleep)" holds no blank. If the process is gone the file does not
        // open, the reading fails and the result is true; state Z is a process that has ended but
        // has not been reaped.
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string number, name, state;
        return !(stat >> number >> name >> state) || state == "Z";
    };
    for (pid_t pid = 0; started_pids >> pid; ++count)
        EXPECT_TRUE(ended(pid)) << "the background sleep " << pid << " still runs";
    // Without this count a missing or empty list of numbers would pass, as the loop would check
    // nothing.
    EXPECT_EQ(count, 2) << "one a printout";
}

// Draws the reference jobs with the project's own renderer, one page for each job, as the picture
// that the PDF and PNG files must match. A job that does not render is reported here and gives no
// page, so the caller has to check the number before indexing.
std::vector<printing::Bitmap> reference_pages() {
    std::vector<printing::Bitmap> pages;
    for (const std::string* job : {&reference_jobs().magnitude, &reference_jobs().phase}) {
        printing::Rendered rendered = printing::render(*job);
        EXPECT_TRUE(rendered.ok() && rendered.pages.size() == 1) << rendered.error;
        if (!rendered.pages.empty()) pages.push_back(std::move(rendered.pages[0].bitmap));
    }
    return pages;
}

TEST(PdfAndPng, APageAJobInAPdfOrInPngFilesNumberedOnFromThoseThere) {
    test_support::ScratchFolder folder("printing-pages");
    const auto pages = reference_pages();
    ASSERT_EQ(pages.size(), 2u);

    const std::string pdf = (folder.path() / "plots.pdf").string();
    // The old file must be replaced as a whole, while the second printout of the same run is added
    // to the first as page 2.
    std::ofstream(pdf) << "an earlier run's file";
    ProgramRun r = run(two_printouts, {{"FILTRESP_PRINTER", "pdf:" + pdf}});
    EXPECT_EQ(r.exit_status, 0) << r.summary();
    EXPECT_EQ(r.err, "");
    // At 100 dots to the inch a Letter page of 8.5 by 11 inches becomes 850 by 1100 dots, the size
    // in the header expected below. -mono gives one bit for each dot.
    const std::string raster =
        "pdftoppm -r 100 -mono '" + pdf + "' '" + (folder.path() / "page").string() + "'";
    ASSERT_EQ(std::system(raster.c_str()), 0);
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE("PDF page " + std::to_string(page));
        const std::string pbm = read_whole(folder.path() / ("page-" + std::to_string(page) + ".pbm"));
        const std::string header = "P4\n850 1100\n";
        ASSERT_EQ(pbm.substr(0, header.size()), header);
        // A P4 file packs eight dots into a byte and pads each row to a whole byte, so 850 dots
        // take 107 bytes. The comparison relies on dots being packed the same way.
        EXPECT_TRUE(pbm.substr(header.size()) ==
                    std::string(pages[page - 1].dots.begin(), pages[page - 1].dots.end()));
    }
    // pdftoppm writes one file for each page, so a missing third file shows that the PDF ends
    // after two.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "page-3.pbm"));

    const auto png_dir = folder.path() / "pngs";
    std::filesystem::create_directory(png_dir);
    // Numbering goes on from the highest number present: the new pages are 4 and 5, and the gap at
    // 1 and 2 is not filled. The content need not be a real PNG, as it is checked to be untouched.
    std::ofstream(png_dir / "printout-3.png") << "an earlier run's page";
    r = run(two_printouts, {{"FILTRESP_PRINTER", "png:" + png_dir.string()}});
    EXPECT_EQ(r.exit_status, 0) << r.summary();
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_whole(png_dir / "printout-3.png"), "an earlier run's page");
    for (int page = 0; page < 2; ++page) {
        const auto back =
            frontends::script::read_png(png_dir / ("printout-" + std::to_string(page + 4) + ".png"));
        ASSERT_TRUE(back) << "printout-" << page + 4 << ".png";
        ASSERT_EQ(back->width_px, 850);
        // The two sides have opposite senses: a value of 0 in the PNG is black, which is a set dot
        // in the bitmap. The ASSERT stops at the first dot that differs rather than reporting
        // thousands.
        for (int y = 0; y < back->height_px; y += 1)
            for (int x = 0; x < back->width_px; ++x)
                ASSERT_EQ(back->at(x, y) == 0, pages[page].at(x, y)) << x << "," << y;
    }
}

TEST(PdfAndPng, AFolderThatIsNotThereKeepsTheJobs) {
    // For pdf: the message names the file and the reason its folder; for png: the name is the
    // folder with a slash at its end.
    expect_kept(run(two_printouts, {{"FILTRESP_PRINTER", "pdf:/nonexistent/plots.pdf"}}),
                "/nonexistent/plots.pdf", "cannot write in /nonexistent");
    expect_kept(run(two_printouts, {{"FILTRESP_PRINTER", "png:/nonexistent"}}), "/nonexistent/",
                "the folder /nonexistent does not exist");
}

// What stands at a pdf: name before the first printout decides what becomes of it: a
// file keeps its permissions, a dangling link gets the file it names, a device stays the
// device it is (and the jobs are kept); png: numbers on past the largest int.
TEST(PdfAndPng, WhatStandsAtTheNameIsTreatedAsWhatItIs) {
    // What must be found afterwards: a PDF in the file that the name leads to, the jobs kept with
    // the node untouched, or two more pages in the folder.
    enum class Expect { pdf_at_target, kept, pages_numbered_on };
    struct Case {
        const char* name;
        std::function<bool(const std::filesystem::path&)> before;  // false: cannot be set up here
        const char* setting;                                       // pdf: or png:, then the folder's "x"
        Expect expect;
        std::string reason;  // for kept: a part of the one line
    };
    const auto mode_of = [](const std::filesystem::path& path) {
        // stat follows links, so this gives the mode of the file that a link leads to. The mask
        // drops the file type and keeps the permission bits; 0 means the file could not be
        // examined.
        struct stat status {};
        return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
    };
    // The child's umask is the test's: read from the kernel, which does not change it.
    const std::string status = read_whole("/proc/self/status");
    const auto umask_at = status.find("Umask:\t");
    ASSERT_NE(umask_at, std::string::npos);
    // "Umask:" and the tab are seven characters, followed by four octal digits. For 0022 a new
    // file gets 0666 & ~0022 = 0644.
    const mode_t fresh = 0666 & ~static_cast<mode_t>(std::stoul(status.substr(umask_at + 7, 4), nullptr, 8));
    const Case cases[] = {
        {"a private file keeps its mode",
         [](const std::filesystem::path& x) {
             std::ofstream(x) << "an earlier run's file";
             return ::chmod(x.c_str(), 0600) == 0;
         },
         "pdf:", Expect::pdf_at_target, ""},
        {"a dangling link makes the file it names",
         [](const std::filesystem::path& x) {
             // The link's text is relative, so it is resolved from the folder the link is in, and
             // target.pdf does not exist until the program makes it.
             std::filesystem::create_symlink("target.pdf", x);
             return true;
         },
         "pdf:", Expect::pdf_at_target, ""},
        {"a device node stays one",
         [](const std::filesystem::path& x) {
             // mknod needs a privilege that ordinary users lack; the false result makes the loop
             // skip this row.
             return ::mknod(x.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
         },
         "pdf:", Expect::kept, "is a character device, never replaced by a file"},
        {"page numbers go on past the largest int",
         [](const std::filesystem::path& x) {
             std::filesystem::create_directory(x);
             // 2147483647 is the largest 32-bit int, so the next two page numbers can be had only
             // with a wider type.
             std::ofstream(x / "printout-2147483647.png") << "an earlier run's page";
             return true;
         },
         "png:", Expect::pages_numbered_on, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each row, so that nothing left at "x" by one row affects the next.
        test_support::ScratchFolder folder("printing-names");
        const auto x = folder.path() / "x";
        if (!c.before(x)) {
            std::printf("skipped: %s (only root makes a device node)\n", c.name);
            continue;
        }
        const ProgramRun r = run(two_printouts, {{"FILTRESP_PRINTER", c.setting + x.string()}});
        switch (c.expect) {
            case Expect::pdf_at_target: {
                EXPECT_EQ(r.exit_status, 0) << r.summary();
                EXPECT_EQ(r.err, "");
                // If the program replaced the link instead of writing through it, x would no
                // longer be a link, and the mode check below would ask for 0600 where a new file
                // has 0644 under the usual umask.
                const auto target = std::filesystem::is_symlink(x) ? folder.path() / "target.pdf" : x;
                // The file's first bytes show that it is a PDF and that the earlier text is gone.
                EXPECT_EQ(read_whole(target).substr(0, 5), "%PDF-");
                EXPECT_EQ(mode_of(target), std::filesystem::is_symlink(x) ? fresh : 0600);
                break;
            }
            case Expect::kept:
                expect_kept(r, x.string(), c.reason);
                EXPECT_TRUE(std::filesystem::is_character_file(x));
                break;
            case Expect::pages_numbered_on:
                EXPECT_EQ(r.exit_status, 0) << r.summary();
                EXPECT_EQ(r.err, "");
                EXPECT_TRUE(frontends::script::read_png(x / "printout-2147483648.png"));
                EXPECT_TRUE(frontends::script::read_png(x / "printout-2147483649.png"));
                // The earlier page and the two new ones, so no temporary file may be left in the
                // folder.
                EXPECT_EQ(std::distance(std::filesystem::directory_iterator(x), {}), 3);
                break;
        }
    }
}

// The program run under strace with the given options before it (the sanitizers' leak
// check cannot run under ptrace).
ProgramRun run_under_strace(const std::vector<std::string>& strace_options, vpc::Environment environment) {
    RunOptions options;
    options.keys = two_printouts;
    options.program = "/usr/bin/strace";
    options.arguments = strace_options;
    options.arguments.push_back(FILTRESP_BUILD_DIR "/filtresp-script");
    environment.emplace("ASAN_OPTIONS", "detect_leaks=0");
    options.environment = std::move(environment);
    options.printer_file = "prn-undelivered.pcl";
    options.keep_dir = true;
    return test_support::run_program(options);
}

// The umask is the kernel's to apply when a file is made: read with umask(0), it would
// be 0 for a moment for every thread of the process (the window's, the speaker's).
TEST(PdfAndPng, NoFileIsMadeByChangingTheUmask) {
    if (!std::filesystem::exists("/usr/bin/strace")) GTEST_SKIP() << "strace is not installed";
    test_support::ScratchFolder folder("printing-umask");
    std::filesystem::create_directory(folder.path() / "pngs");
    for (const std::string& setting : {"pdf:" + folder.file("plots.pdf"), "png:" + folder.file("pngs")}) {
        SCOPED_TRACE(setting);
        // -f follows threads and child processes too, and -qq drops strace's own remarks. Only
        // umask calls are traced, so a run without one leaves the trace empty. -o also keeps the
        // trace off standard error, which is compared below.
        const ProgramRun r = run_under_strace({"-f", "-qq", "-o", "trace.txt", "-e", "trace=umask"},
                                              {{"FILTRESP_PRINTER", setting}});
        EXPECT_EQ(r.exit_status, 0) << r.summary();
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(read_whole(r.dir / "trace.txt"), "");
        std::filesystem::remove_all(r.dir);
    }
}

// A png: folder that fails to read (EIO from the kernel, injected by strace from its
// second read on) keeps the jobs with the reason; it must not end the program.
TEST(PdfAndPng, AFolderThatCannotBeReadKeepsTheJobs) {
    if (!std::filesystem::exists("/usr/bin/strace")) GTEST_SKIP() << "strace is not installed";
    test_support::ScratchFolder folder("printing-eio");
    // getdents64 is the system call that lists a folder. The first call works and each later one
    // fails, so the error arrives in the middle of the listing, not when the folder is opened. The
    // trace goes to /dev/null because expect_kept allows a single line on standard error.
    const ProgramRun r = run_under_strace({"-f", "-qq", "-o", "/dev/null", "-e", "trace=getdents64", "-e",
                                           "inject=getdents64:error=EIO:when=2+"},
                                          {{"FILTRESP_PRINTER", "png:" + folder.path().string()}});
    expect_kept(r, folder.path().string() + "/",
                "cannot read the folder " + folder.path().string() + ": Input/output error");
    std::filesystem::remove_all(r.dir);
}

}  // namespace
