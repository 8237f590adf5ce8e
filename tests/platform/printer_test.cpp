#include <fstream>
#include <string>

#include <csignal>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/time.h>
#include <unistd.h>

#include "machine_fixture.h"
#include "platform/keyboard.h"
#include "platform/printer.h"

namespace platform_test {
namespace {

using Printer = MachineTest;
using Printer_DeathTest = MachineTest;

TEST_F(Printer, EveryByteValueIsAppendedUnchangedInOneSystemWrite) {
    std::ofstream(printer_path(), std::ios::binary) << "earlier job\n";
    std::string expected = "earlier job\n";
    for (int byte = 0; byte < 256; ++byte) {
        EXPECT_EQ(pc::fprintf(pc::stdprn, "%c", byte), 1);
        expected += static_cast<char>(byte);
    }
    machine_.printer().flush();
    EXPECT_EQ(printed(), expected);
    EXPECT_EQ(machine_.printer().system_writes(), 1u);
}

TEST_F(Printer, HeldBytesReachTheFileBeforeTheProgramWaitsForAKey) {
    frontend_.key_batches = {{}};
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

TEST_F(Printer, ALargeJobPassesOnWithoutWaitingForAFlush) {
    const std::string row(1000, 'r');
    for (int i = 0; i < 200; ++i) pc::fprintf(pc::stdprn, "%s", row.c_str());
    EXPECT_GE(machine_.printer().system_writes(), 2u);
    machine_.printer().flush();
    EXPECT_EQ(printed().size(), 200000u);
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
        EXPECT_EXIT(
            {
                vpc::PrinterPort port(c.path);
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

TEST_F(Printer_DeathTest, APrinterThatWentAwayCostsTheBytesNotTheMachine) {
    EXPECT_EXIT(
        {
            int fds[2];
            if (pipe(fds) != 0) std::exit(2);
            vpc::PrinterPort port("/dev/fd/" + std::to_string(fds[1]));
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
int print_through_interrupted_pipe() {
    int fds[2];
    if (pipe(fds) != 0) return 2;
    struct sigaction tick {};
    tick.sa_handler = [](int) {};
    sigaction(SIGALRM, &tick, nullptr);

    std::string received;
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
    for (int i = 0; i < (1 << 20); ++i) job += static_cast<char>(i * 7 + i / 256);
    const itimerval every_200_us{{0, 200}, {0, 200}};
    setitimer(ITIMER_REAL, &every_200_us, nullptr);
    std::uint64_t system_writes = 0;
    {
        vpc::PrinterPort port("/dev/fd/" + std::to_string(fds[1]));
        port.write(job);
        port.flush();
        system_writes = port.system_writes();
    }
    const itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    close(fds[1]);
    reader.join();
    std::fprintf(stderr, "%zu of %zu bytes in order, %llu system writes", received.size(), job.size(),
                 static_cast<unsigned long long>(system_writes));
    return received == job ? 0 : 1;
}

TEST_F(Printer_DeathTest, WritesBrokenIntoBySignalsStillDeliverEveryByte) {
    EXPECT_EXIT(std::exit(print_through_interrupted_pipe()), testing::ExitedWithCode(0),
                "1048576 of 1048576 bytes in order");
}

}  // namespace
}  // namespace platform_test
