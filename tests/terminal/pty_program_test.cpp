// The program on a pseudo-terminal of the test's own, for what no terminal emulator does
// on request: a reader that stops reading, as a stopped tmux server or a frozen ssh link
// leaves it, and hostile answers to the program's questions.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontends/tty/tty_io.h"
#include "test_support.h"

namespace frontends::terminal::testing {
namespace {

// The program in a terminal of the test's own: the master side is the terminal's
// reader, which reads only while told to.
class PtyProgram {
public:
    // folder: where the program runs, the build folder with its driver file by default.
    // command: the program and its arguments, filtresp alone by default.
    explicit PtyProgram(const std::string& image_setting, const std::string& folder = FILTRESP_BUILD_DIR,
                        std::vector<std::string> command = {}) {
        if (command.empty()) command.push_back(filtresp_path());
        winsize size{};
        size.ws_col = 100;
        size.ws_row = 30;
        if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
        tcgetattr(slave_, &modes_before_);
        flags_before_ = fcntl(slave_, F_GETFL);
        pid_ = fork();
        if (pid_ == 0) {
            setsid();
            ioctl(slave_, TIOCSCTTY, 0);
            dup2(slave_, 0);
            dup2(slave_, 1);
            dup2(slave_, 2);
            close(master_);
            close(slave_);
            if (chdir(folder.c_str()) != 0) _exit(126);
            std::vector<char*> argv;
            for (std::string& word : command) argv.push_back(word.data());
            argv.push_back(nullptr);
            char term[] = "TERM=xterm-256color";
            std::string image = "FILTRESP_IMAGE=" + image_setting;
            char path[] = "PATH=/usr/bin:/bin";
            char* const envp[] = {term, image.data(), path, nullptr};
            execve(argv[0], argv.data(), envp);
            _exit(127);
        }
    }
    ~PtyProgram() {
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            wait_for_exit(60000);
        }
        if (master_ >= 0) close(master_);
        if (slave_ >= 0) close(slave_);
    }
    PtyProgram(const PtyProgram&) = delete;
    PtyProgram& operator=(const PtyProgram&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    int master() const { return master_; }
    int slave() const { return slave_; }
    const termios& modes_before() const { return modes_before_; }
    int flags_before() const { return flags_before_; }

    // Reads what the program writes until text appears after what an earlier call found.
    bool read_until(const std::string& text, int timeout_ms) {
        const std::int64_t deadline = host::now_ms() + timeout_ms;
        while (true) {
            if (const std::size_t found = output_.find(text, seen_); found != std::string::npos) {
                seen_ = found + text.size();
                return true;
            }
            const std::int64_t left = deadline - host::now_ms();
            if (left <= 0) return false;
            pollfd fd{master_, POLLIN, 0};
            if (poll(&fd, 1, static_cast<int>(left)) <= 0) continue;
            char buffer[4096];
            const ssize_t count = read(master_, buffer, sizeof buffer);
            if (count <= 0) return false;
            output_.append(buffer, static_cast<std::size_t>(count));
        }
    }

    // Reads on, so that the program is never stopped writing, until it ends.
    std::optional<int> read_until_exit(int timeout_ms) {
        const std::int64_t deadline = host::now_ms() + timeout_ms;
        while (!wait_for_exit(0) && host::now_ms() < deadline) read_until("\x1b[never", 50);
        return status_;
    }

    const std::string& output() const { return output_; }

    void send(const std::string& bytes) const {
        [[maybe_unused]] const ssize_t written = write(master_, bytes.data(), bytes.size());
    }

    // The system call the program sleeps in, from /proc: 1 is write on x86-64.
    std::optional<long> blocked_syscall() const {
        std::ifstream file("/proc/" + std::to_string(pid_) + "/syscall");
        long number = -1;
        if (!(file >> number)) return std::nullopt;
        return number;
    }

    std::optional<int> wait_for_exit(int timeout_ms) {
        const std::int64_t deadline = host::now_ms() + timeout_ms;
        while (!status_) {
            int status = 0;
            const pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) status_ = status;
            if (status_ || host::now_ms() > deadline) break;
            sleep_ms(20);
        }
        return status_;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    pid_t pid_ = -1;
    termios modes_before_{};
    int flags_before_ = 0;
    std::string output_;
    std::size_t seen_ = 0;
    std::optional<int> status_;
};

bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

TEST(BlockedTerminal, SignalsEndTheProgramAndPutTheModesBack) {
#if !defined(__x86_64__)
    GTEST_SKIP() << "the write system call's number is x86-64's";
#endif
    constexpr long write_syscall = 1;
    struct Case {
        const char* name;
        int signal_number;
    };
    // SIGTERM, SIGINT and SIGHUP are seen at the next key wait, which a program stuck
    // writing never reaches: a second one ends it. SIGQUIT ends it at once.
    const Case cases[] = {
        {"SIGTERM", SIGTERM},
        {"SIGINT", SIGINT},
        {"SIGHUP", SIGHUP},
        {"SIGQUIT", SIGQUIT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyProgram program("symbols");
        ASSERT_TRUE(program.started());
        ASSERT_TRUE(program.read_until("F10", patient_timeout_ms)) << "the form never came";

        // The reader stops; every resize redraws the whole form until the terminal's
        // buffers are full and the program sleeps in write.
        bool blocked = false;
        const std::int64_t deadline = host::now_ms() + patient_timeout_ms;
        for (int i = 0; !blocked && host::now_ms() < deadline; ++i) {
            winsize size{};
            size.ws_col = static_cast<unsigned short>(100 + i % 2 * 20);
            size.ws_row = static_cast<unsigned short>(30 + i % 2 * 10);
            ioctl(program.master(), TIOCSWINSZ, &size);
            sleep_ms(20);
            // Asleep in write in two looks apart: not just passing through it.
            if (program.blocked_syscall() == write_syscall) {
                sleep_ms(200);
                blocked = program.blocked_syscall() == write_syscall;
            }
        }
        ASSERT_TRUE(blocked) << "the program never blocked writing";

        std::optional<int> status;
        for (int tries = 0; tries < 100 && !status; ++tries) {
            kill(program.pid(), c.signal_number);
            status = program.wait_for_exit(200);
        }
        ASSERT_TRUE(status) << "the program did not end";
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == c.signal_number) << "status " << *status;
        termios after{};
        ASSERT_EQ(tcgetattr(program.slave(), &after), 0);
        EXPECT_TRUE(same_modes(after, program.modes_before())) << "the terminal was left in raw mode";
        // The descriptor is shared with the shell, which must not find it non-blocking.
        EXPECT_EQ(fcntl(program.slave(), F_GETFL), program.flags_before());
    }
}

// The viewer asks the terminal what it can show with echo and line editing off; a
// person who ends it meanwhile (or a kill) must get their shell's terminal back as it was.
TEST(ViewerQuery, CtrlCOrASignalDuringTheQueryPutsTheModesBack) {
    const TempFolder folder;
    write_file(folder.file("empty.pcl"), "");
    struct Case {
        const char* name;
        int signal_number;
        std::string typed;  // sent instead of a signal when not empty
    };
    const Case cases[] = {
        {"Ctrl-C", SIGINT, "\x03"},
        {"SIGTERM", SIGTERM, ""},
        {"SIGHUP", SIGHUP, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyProgram viewer("auto", folder.path().string(),
                          {std::string(FILTRESP_BUILD_DIR) + "/filtresp-printout", "empty.pcl"});
        ASSERT_TRUE(viewer.started());
        // This terminal never answers: the viewer waits out its half second.
        ASSERT_TRUE(viewer.read_until("\x1b[c", patient_timeout_ms)) << "the viewer asked nothing";
        if (c.typed.empty())
            kill(viewer.pid(), c.signal_number);
        else
            viewer.send(c.typed);
        const std::optional<int> status = viewer.read_until_exit(patient_timeout_ms);
        ASSERT_TRUE(status) << "the viewer did not end";
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == c.signal_number) << "status " << *status;
        termios after{};
        ASSERT_EQ(tcgetattr(viewer.slave(), &after), 0);
        EXPECT_TRUE(same_modes(after, viewer.modes_before())) << "echo and line editing were left off";
    }
}

// A terminal that answers the pixel-size question with 100000 x 100000 still gets its
// plot, sized as on the largest real screen.
TEST(HostileAnswers, AHugeTextAreaStillGivesThePlot) {
    PtyProgram program("sixel");
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.read_until("\x1b[c", patient_timeout_ms)) << "the program asked nothing";
    program.send("\x1b[4;100000;100000t\x1b[?63;1;2;4;6c");
    ASSERT_TRUE(program.read_until("F10", patient_timeout_ms)) << "the form never came";
    program.send("\x1b[21~");
    ASSERT_TRUE(program.read_until("\x1bP", patient_timeout_ms)) << "no sixel image";
    ASSERT_TRUE(program.read_until("\x1b\\", patient_timeout_ms)) << "the sixel image did not end";
    program.send("\r");
    ASSERT_TRUE(program.read_until("\x1bP", patient_timeout_ms)) << "no phase plot";
    program.send("\r");
    const std::optional<int> status = program.read_until_exit(60000);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status;
}

// The screen says only what the PC said; the line after the restored terminal says
// what is wrong with the driver file.
TEST(GraphicsStartFailure, TheReasonFollowsTheRestoredScreen) {
    const TempFolder folder;
    write_file(folder.file("EGAVGA.BGI"), "FILTRESP-GRAPHICS-DRIVER 1\n2 65535 65535 16 10000\n");
    PtyProgram program("symbols", folder.path().string());
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.read_until("F10", patient_timeout_ms)) << "the form never came";
    program.send("\x1b[21~");
    ASSERT_TRUE(program.read_until("Press any key to halt:", patient_timeout_ms));
    program.send("x");
    const std::string reason = "filtresp: graphics: '" + folder.file("EGAVGA.BGI") +
                               "': line 2: the width 65535 is not 1 to 4096\r\n";
    ASSERT_TRUE(program.read_until(reason, patient_timeout_ms)) << program.output();
    const std::optional<int> status = program.read_until_exit(patient_timeout_ms);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << "status " << *status;
    // After the alternate screen was left: on the shell's screen, where it stays.
    const std::string& output = program.output();
    EXPECT_LT(output.rfind("\x1b[?1049l"), output.find(reason));
    EXPECT_NE(output.find("Invalid device driver file (EGAVGA.BGI)"), std::string::npos);
}

}  // namespace
}  // namespace frontends::terminal::testing
