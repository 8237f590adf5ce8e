/*
 * Checks that printed bytes are held as a job, passed on at a flush or a key read, and accounted
 * for when the destination fails. Some tests print through the fixture's machine; others build a
 * PrinterPort over a file destination with a keep file, so that path, timeout and listener can
 * vary. A job that is refused goes to the keep file, and the port's log turns the outcomes into
 * one sentence for the user. Tests that change signals or process limits, or that could kill the
 * process, run in a death test's child.
 */
#include <fstream>
#include <string>

#include <csignal>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "platform/keyboard.h"
#include "platform/printer.h"
#include "tests/support/machine_fixture.h"

namespace platform_test {
namespace {

using test_support::read_file;
using Printer = test_support::MachineTest;
using Printer_DeathTest = test_support::MachineTest;

// A path as FILTRESP_PRINTER names it: links and devices are the user's choice.
vpc::PrinterSetting named(const std::string& path, int timeout_ms = 10000) {
    vpc::PrinterSetting setting;
    setting.target = path;
    setting.named = true;
    setting.timeout_ms = timeout_ms;
    return setting;
}

TEST_F(Printer, EveryByteValueIsAppendedUnchangedInOneSystemWrite) {
    // The temporary stream closes at the end of this statement, so the earlier text is on disk
    // before the port appends to it.
    std::ofstream(printer_path(), std::ios::binary) << "earlier job\n";
    std::string expected = "earlier job\n";
    for (int byte = 0; byte < 256; ++byte) {
        // Byte 0 is among the values, so the formatted text has to be passed on by its length;
        // treating it as a C string would lose that byte and return 0.
        EXPECT_EQ(pc::fprintf(pc::stdprn, "%c", byte), 1);
        expected += static_cast<char>(byte);
    }
    machine_.printer().flush();
    EXPECT_EQ(printed(), expected);
    EXPECT_EQ(machine_.printer().system_writes(), 1u);
}

TEST_F(Printer, HeldBytesReachTheFileBeforeTheProgramWaitsForAKey) {
    frontend_.key_batches = {{}};
    // The literal is split because a hex escape takes every hex digit that follows: written
    // together, the E would become part of the escape instead of a letter of its own.
    pc::fprintf(pc::stdprn,
                "\x1b"
                "E%d",
                0);
    EXPECT_FALSE(std::filesystem::exists(printer_path()));
    kbhit();
    EXPECT_EQ(printed(),
              "\x1b"
              "E0");
}

TEST_F(Printer, HeldBytesReachTheFileEvenWhenATypedAheadKeySkipsTheWait) {
    frontend_.key_batches = {{'a', 'b'}};
    EXPECT_EQ(getch(), 'a');  // fetches both keys
    pc::fprintf(pc::stdprn, "job");
    EXPECT_EQ(getch(), 'b');  // queued: no wait, still the printout goes out first
    EXPECT_EQ(printed(), "job");
}

TEST_F(Printer, AJobIsHeldWholeUntilItEndsAndPassedOnInPartsOnlyPastTheHoldLimit) {
    const std::string row(1000, 'r');
    for (int i = 0; i < 200; ++i) pc::fprintf(pc::stdprn, "%s", row.c_str());
    EXPECT_FALSE(std::filesystem::exists(printer_path()));
    machine_.printer().flush();
    EXPECT_EQ(printed().size(), 200000u);

    const std::string mebibyte(1 << 20, 'm');
    // 200 rows of 1000 bytes stayed below the limit, but 17 MiB crosses it. Exactly
    // hold_limit_bytes goes out and the rest waits for the flush, which brings the file to 200000
    // + 17825792 = 18025792 bytes. If the limit changes, these writes must still cross it exactly
    // once.
    for (int i = 0; i < 17; ++i) machine_.printer().write(mebibyte);
    EXPECT_EQ(printed().size(), 200000u + vpc::PrinterPort::hold_limit_bytes);
    machine_.printer().flush();
    EXPECT_EQ(printed().size(), 200000u + 17u * (1u << 20));
}

// Each case runs in a child process: a SIGPIPE or a crash fails that case only.
TEST_F(Printer_DeathTest, AFailingDestinationCostsTheBytesNotTheMachine) {
    struct Case {
        const char* name;
        std::string path;
    };
    const Case cases[] = {
        {"a full disk", "/dev/full"},
        {"a folder that does not exist", (scratch_.path() / "missing" / "prn.pcl").string()},
        {"a folder, not a file", scratch_.path().string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The second job shows that the port still accepts work after a failure. std::exit does
        // not destroy local objects, so the result rests on the two flushes and not on the port's
        // destructor.
        EXPECT_EXIT(
            {
                vpc::PrinterPort port(vpc::file_destination(named(c.path)), keep_path());
                port.write("first");
                port.flush();
                port.write(std::string(100000, 'x'));
                port.flush();
                std::fputs("survived", stderr);
                std::exit(0);
            },
            testing::ExitedWithCode(0), "survived");
    }
}

// The path under /dev/fd leads to the pipe's write end. Reading back "first" proves that the route
// works before the read end is closed; from then on a write raises SIGPIPE, which by default kills
// the process. Exit codes 2 and 3 tell a failed set-up from a failed port.
TEST_F(Printer_DeathTest, APrinterThatWentAwayCostsTheBytesNotTheMachine) {
    EXPECT_EXIT(
        {
            int fds[2];
            if (pipe(fds) != 0) std::exit(2);
            vpc::PrinterPort port(vpc::file_destination(named("/dev/fd/" + std::to_string(fds[1]))),
                                  keep_path());
            port.write("first");
            port.flush();
            char got[8] = {};
            if (read(fds[0], got, sizeof got) != 5 || std::string(got) != "first") std::exit(3);
            close(fds[0]);
            port.write("second");
            port.flush();
            std::fputs("survived", stderr);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "survived");
}

// Sends a 1 MiB job through a pipe to a reader that takes 512 bytes at a time, while a
// timer signal without SA_RESTART breaks into the port's writes: they come back short or
// with EINTR. Reports on stderr how much arrived intact; the exit status says whether
// all of it did.
int print_through_interrupted_pipe(const std::string& keep_path) {
    int fds[2];
    if (pipe(fds) != 0) return 2;
    struct sigaction tick {};
    tick.sa_handler = [](int) {};
    sigaction(SIGALRM, &tick, nullptr);

    std::string received;
    // With SIGALRM blocked here, the ticks go to the thread that prints. A read interrupted before
    // the mask is set returns -1, which the loop skips; only 0, the end of the pipe, stops it.
    std::thread reader([&] {
        sigset_t alarm;
        sigemptyset(&alarm);
        sigaddset(&alarm, SIGALRM);
        pthread_sigmask(SIG_BLOCK, &alarm, nullptr);
        char chunk[512];
        for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) != 0;)
            if (n > 0) received.append(chunk, static_cast<std::size_t>(n));
    });

    std::string job;
    // Each run of 256 bytes holds every value once, because 7 and 256 share no factor, and each
    // run starts one higher than the last: byte 0 is 0, byte 256 is 1793 mod 256 = 1. A lost,
    // repeated or swapped run therefore shows in the comparison.
    for (int i = 0; i < (1 << 20); ++i) job += static_cast<char>(i * 7 + i / 256);
    const itimerval every_200_us{{0, 200}, {0, 200}};
    setitimer(ITIMER_REAL, &every_200_us, nullptr);
    std::uint64_t system_writes = 0;
    {
        vpc::PrinterPort port(vpc::file_destination(named("/dev/fd/" + std::to_string(fds[1]))), keep_path);
        port.write(job);
        port.flush();
        system_writes = port.system_writes();
    }
    const itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    // The reader sees the end only when no write end is open. The port has gone with its block, so
    // this close is the last one needed; without it join would wait forever.
    close(fds[1]);
    reader.join();
    // The number of system writes depends on timing, so it is reported but not matched by the
    // test.
    std::fprintf(stderr, "%zu of %zu bytes in order, %llu system writes", received.size(), job.size(),
                 static_cast<unsigned long long>(system_writes));
    return received == job ? 0 : 1;
}

TEST_F(Printer_DeathTest, WritesBrokenIntoBySignalsStillDeliverEveryByte) {
    EXPECT_EXIT(std::exit(print_through_interrupted_pipe(keep_path())), testing::ExitedWithCode(0),
                "1048576 of 1048576 bytes in order");
}

// What a port told its front end, job by job.
struct Heard {
    std::vector<vpc::PrintOutcome> outcomes;
    // The listener keeps a pointer to this object, so a Heard must be declared before the port
    // that uses it and must stay where it is.
    vpc::PrinterPort::Listener listener() {
        return [this](const vpc::PrintOutcome& outcome) { outcomes.push_back(outcome); };
    }
};

vpc::PrinterSetting path_setting(const std::string& path, bool named_by_user, int timeout_ms = 10000) {
    vpc::PrinterSetting setting;
    setting.target = path;
    setting.named = named_by_user;
    setting.timeout_ms = timeout_ms;
    return setting;
}

TEST_F(Printer, EachJobReachesTheFrontEndAndTheLogAsDeliveredWithItsSize) {
    Heard heard;
    {
        vpc::PrinterPort port(vpc::file_destination(path_setting(printer_path().string(), true)), keep_path(),
                              heard.listener());
        port.write("first");
        port.flush();
        port.flush();  // nothing held: no job
        port.write("second");
        port.flush();
        EXPECT_EQ(port.log().delivered(), 2);
        EXPECT_EQ(port.log().undelivered_line(), "");
    }
    // Counted after the port is gone, so its destruction must not report a further job either.
    ASSERT_EQ(heard.outcomes.size(), 2u);
    EXPECT_TRUE(heard.outcomes[0].delivered);
    EXPECT_EQ(heard.outcomes[1].bytes, 6u);
    EXPECT_EQ(heard.outcomes[1].where, printer_path().string());
    EXPECT_EQ(printed(), "firstsecond");
    EXPECT_FALSE(std::filesystem::exists(keep_path()));
}

// Each destination refuses the whole job; the job lands whole in the keep file, and the
// reason names what went wrong.
TEST_F(Printer, AJobTheDestinationRefusesIsKeptWholeAndTheReasonSaysWhy) {
    const auto fifo = scratch_.path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::string path;
        std::string reason_has;
    };
    const Case cases[] = {
        {"a full disk", "/dev/full", "No space left on device"},
        {"a folder that does not exist", (scratch_.path() / "missing" / "prn.pcl").string(),
         "No such file or directory"},
        {"a folder, not a file", scratch_.path().string(), "Is a directory"},
        // Root may write files without write permission; the kernel's own read-only files
        // refuse even root.
        {"a read-only file", "/proc/version", "/proc/version: "},
        {"a FIFO no program reads: refused at once, no wait", fifo.string(), "no program reads from"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Refused jobs are appended to the keep file, so the previous case's jobs must go first
        // for kept() to equal this case's two.
        std::filesystem::remove(keep_path());
        Heard heard;
        {
            vpc::PrinterPort port(vpc::file_destination(path_setting(c.path, true)), keep_path(),
                                  heard.listener());
            port.write("job one");
            port.flush();
            port.write(std::string(100000, 'x'));
            port.flush();
            // Both jobs failed, so the sentence counts "2 printouts" rather than "2 of" a larger
            // total.
            EXPECT_EQ(port.log().undelivered(), 2);
            const std::string line = port.log().undelivered_line();
            EXPECT_NE(line.find("2 printouts did not reach " + c.path + " ("), std::string::npos) << line;
            EXPECT_NE(line.find("kept in " + keep_path()), std::string::npos) << line;
        }
        ASSERT_EQ(heard.outcomes.size(), 2u);
        EXPECT_FALSE(heard.outcomes[0].delivered);
        EXPECT_NE(heard.outcomes[0].reason.find(c.reason_has), std::string::npos) << heard.outcomes[0].reason;
        EXPECT_EQ(heard.outcomes[0].kept_in, keep_path());
        EXPECT_EQ(kept(), "job one" + std::string(100000, 'x'));
    }
}

TEST_F(Printer, TheDefaultFileIsNeverFollowedThroughALinkButANamedLinkIs) {
    const auto target = scratch_.path() / "elsewhere";
    std::ofstream(target) << "precious\n";
    std::filesystem::create_symlink(target, printer_path());

    // Same path as the port further down; only the named flag differs. Unnamed, the link is
    // refused and the job kept; named, the link is followed and the job appended to its target.
    vpc::PrinterPort by_default(vpc::file_destination(path_setting(printer_path().string(), false)),
                                keep_path());
    by_default.write("job");
    by_default.flush();
    EXPECT_EQ(read_file(target), "precious\n");
    EXPECT_EQ(kept(), "job");
    EXPECT_NE(by_default.log().undelivered_line().find("is a symbolic link"), std::string::npos)
        << by_default.log().undelivered_line();

    vpc::PrinterPort chosen(vpc::file_destination(path_setting(printer_path().string(), true)), keep_path());
    chosen.write("job");
    chosen.flush();
    EXPECT_EQ(read_file(target), "precious\njob");
}

TEST_F(Printer, AReaderThatNeverReadsCostsOneBoundedWaitAndTheJobIsKept) {
    const auto fifo = scratch_.path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A FIFO needs an open reader before a non-blocking writer can open it, and O_NONBLOCK lets
    // this open return with no writer there yet. The descriptor is never read, so the FIFO fills
    // and the port sees no progress for its 1000 ms. The kept copy is the whole job, including the
    // bytes the FIFO had already taken.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    vpc::PrinterPort port(vpc::file_destination(path_setting(fifo.string(), true, 1000)), keep_path());
    const std::string job(1 << 20, 'j');  // far more than a pipe holds
    port.write(job);
    port.flush();
    ::close(reader);
    const std::string line = port.log().undelivered_line();
    EXPECT_NE(line.find("took no byte for 1 s after "), std::string::npos) << line;
    EXPECT_EQ(kept(), job);
}

// A file that can take only part of the job (here a file size limit, as a full disk
// would do it) is cut back to what it held before: no reader meets half a job.
TEST_F(Printer_DeathTest, AShortWriteIntoAFileTakesTheFileBackToItsSizeBeforeTheJob) {
    // The file holds 60000 bytes and may grow to 100000, so only 40000 of the job's 52000 fit
    // before the write fails, and the file must return to 60000. SIGXFSZ is ignored because its
    // default action would kill the process before the error could be returned. The limit is set
    // after the file is filled, and in the child, since a lowered hard limit cannot normally be
    // raised again.
    EXPECT_EXIT(
        {
            std::signal(SIGXFSZ, SIG_IGN);
            std::ofstream(printer_path(), std::ios::binary) << std::string(60000, 'e');
            vpc::PrinterPort port(vpc::file_destination(path_setting(printer_path().string(), true)),
                                  (scratch_.path() / "elsewhere" / "keep").string());
            // The keep file cannot be made here (its folder is missing), so the line
            // must say the job is lost rather than claim it kept.
            rlimit limit{};
            limit.rlim_cur = limit.rlim_max = 100000;
            setrlimit(RLIMIT_FSIZE, &limit);
            port.write(std::string(52000, 'j'));
            port.flush();
            const auto size = std::filesystem::file_size(printer_path());
            std::fprintf(stderr, "size %ju; %s", static_cast<std::uintmax_t>(size),
                         port.log().undelivered_line().c_str());
            std::exit(0);
        },
        testing::ExitedWithCode(0),
        "size 60000; 1 printout did not reach .*File too large.*1 is lost: cannot open");
}

// Two programs printing into one file: the other holds it (flock) for its job, and this
// job waits for it within the timeout instead of landing in the middle of the other's.
TEST_F(Printer, AJobNeverLandsInTheMiddleOfAnotherProgramsJob) {
    std::ofstream(printer_path(), std::ios::binary) << "half of another run's job";
    const int other = ::open(printer_path().c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(other, 0);
    // A flock belongs to the open file description, so this descriptor shuts out the port's own
    // open of the file even within one process.
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    vpc::PrinterPort port(vpc::file_destination(path_setting(printer_path().string(), true, 1000)),
                          keep_path());
    port.write("job");
    port.flush();
    EXPECT_EQ(read_file(printer_path()), "half of another run's job");
    EXPECT_EQ(kept(), "job");
    const std::string line = port.log().undelivered_line();
    EXPECT_NE(line.find("another program held " + printer_path().string() + " for 1 s"), std::string::npos)
        << line;
    ::close(other);
    // Closing the other descriptor released the lock. The expected text ends in "jobnext" because
    // the old content itself ended in "job"; the kept job is not sent again, or "job" would stand
    // there twice.
    port.write("next");
    port.flush();
    EXPECT_EQ(read_file(printer_path()), "half of another run's jobnext");
}

// Both waits of the file destination, the lock and a FIFO full, give way at once to the
// person's wish to stop (here a pipe already readable), long before their timeout.
TEST_F(Printer, AWaitOnTheFileEndsAtOnceWhenThePersonWantsToStop) {
    int wake[2];
    ASSERT_EQ(::pipe2(wake, O_CLOEXEC), 0);
    // The byte is left unread, so the pipe stays readable and the wish to stop holds for both
    // paths.
    ASSERT_EQ(::write(wake[1], "x", 1), 1);
    const host::Interruption stop{{wake[0]}, [] { return true; }};

    const int other = ::open(printer_path().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    const auto fifo = scratch_.path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // One obstacle per path: the lock blocks the printer file, and the unread FIFO fills up. The
    // reason text tells an interrupted wait from one that ran out its 60 s.
    for (const std::string& path : {printer_path().string(), fifo.string()}) {
        SCOPED_TRACE(path);
        std::filesystem::remove(keep_path());
        vpc::PrinterPort port(vpc::file_destination(path_setting(path, true, 60000), stop), keep_path());
        const std::string job(1 << 20, 'j');
        port.write(job);
        port.flush();
        EXPECT_NE(port.log().undelivered_line().find("the program was ended before the printer had the job"),
                  std::string::npos)
            << port.log().undelivered_line();
        EXPECT_EQ(kept(), job);
    }
    for (const int fd : {wake[0], wake[1], other, reader}) ::close(fd);
}

TEST(PrintLog, OneLineSaysHowManyWhereWhyAndWhereKept) {
    const auto outcome = [](bool delivered, std::string reason,
                            std::string kept_in = "/w/prn-undelivered.pcl") {
        vpc::PrintOutcome o;
        o.delivered = delivered;
        o.where = "socket://printer:9100";
        o.reason = std::move(reason);
        // Set before keep_error, which is derived from it: an undelivered job with no keep file is
        // the one that carries a keep error.
        o.kept_in = delivered ? "" : std::move(kept_in);
        o.keep_error =
            o.kept_in.empty() && !delivered ? "cannot open prn-undelivered.pcl: Read-only file system" : "";
        return o;
    };
    struct Case {
        const char* name;
        std::vector<vpc::PrintOutcome> outcomes;
        std::string line;
    };
    // The total appears only when some printouts arrived: two failures among three give "2 of 3",
    // four among four give "4". Equal reasons are named once, and after three different ones the
    // rest become "...". Kept and lost jobs get their own counts when both occur, and a log
    // without failures gives an empty line.
    const Case cases[] = {
        {"every printout arrived", {outcome(true, "")}, ""},
        {"the only one failed",
         {outcome(false, "Connection refused")},
         "1 printout did not reach socket://printer:9100 (Connection refused); kept in "
         "/w/prn-undelivered.pcl"},
        {"two of three, one reason once",
         {outcome(false, "Connection refused"), outcome(true, ""), outcome(false, "Connection refused")},
         "2 of 3 printouts did not reach socket://printer:9100 (Connection refused); kept in "
         "/w/prn-undelivered.pcl"},
        {"different reasons, in the order met",
         {outcome(false, "a"), outcome(false, "b"), outcome(false, "c"), outcome(false, "d")},
         "4 printouts did not reach socket://printer:9100 (a; b; c; ...); kept in /w/prn-undelivered.pcl"},
        {"nowhere to keep it",
         {outcome(false, "a", "")},
         "1 printout did not reach socket://printer:9100 (a); 1 is lost: cannot open prn-undelivered.pcl: "
         "Read-only "
         "file system"},
        {"one kept, one lost",
         {outcome(false, "a"), outcome(false, "a", "")},
         "2 printouts did not reach socket://printer:9100 (a); 1 kept in /w/prn-undelivered.pcl; 1 is lost: "
         "cannot "
         "open prn-undelivered.pcl: Read-only file system"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vpc::PrintLog log;
        for (const auto& o : c.outcomes) log.record(o);
        EXPECT_EQ(log.undelivered_line(), c.line);
    }
}

}  // namespace
}  // namespace platform_test
