#include "tests/support/x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace test_support {

namespace {

// A loaded two-core machine can take many seconds to start the server; only a failing
// start waits this long.
constexpr auto start_limit = std::chrono::seconds(60);
constexpr const char* client_limit_s = "30";

}  // namespace

XServer::XServer(const std::string& screen) {
    const auto deadline = std::chrono::steady_clock::now() + start_limit;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    // The write end must survive into Xvfb, and only there.
    const int write_end = fcntl(fds[1], F_DUPFD, 3);
    close(fds[1]);
    pid_ = spawn({"Xvfb", "-displayfd", std::to_string(write_end), "-screen", "0", screen, "-nolisten", "tcp",
                  "-noreset"},
                 {"PATH=/usr/bin:/bin"}, -1, log_.file("Xvfb.log"));
    close(write_end);
    std::string number;
    pollfd wait{fds[0], POLLIN, 0};
    char c = 0;
    while (true) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count();
        if (left <= 0 || poll(&wait, 1, static_cast<int>(left)) <= 0 || read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    if (pid_ <= 0 || number.empty()) return;
    // Ready once a client has really connected: until then xterm and the like may say
    // they cannot open the display.
    const std::string candidate = ":" + number;
    while (std::chrono::steady_clock::now() < deadline) {
        const pid_t probe = spawn({"timeout", "10", "xdpyinfo", "-display", candidate},
                                  {"PATH=/usr/bin:/bin"}, -1, "/dev/null");
        if (probe > 0 && wait_for(probe) == 0) {
            display_ = candidate;
            return;
        }
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = 0;  // it died; there is nothing left to end
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

XServer::~XServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    wait_for(pid_);
}

int XServer::run(std::vector<std::string> argv, std::string* output) const {
    argv.insert(argv.begin(), {"timeout", client_limit_s});
    int out[2] = {-1, -1};
    if (output != nullptr && pipe2(out, O_CLOEXEC) != 0) return -1;
    const pid_t pid = spawn(argv, {"PATH=/usr/bin:/bin", "DISPLAY=" + display_}, out[1], "/dev/null");
    if (out[1] >= 0) close(out[1]);
    if (output != nullptr) {
        char buffer[4096];
        ssize_t count = 0;
        while ((count = read(out[0], buffer, sizeof buffer)) > 0 || (count < 0 && errno == EINTR))
            if (count > 0) output->append(buffer, static_cast<std::size_t>(count));
        close(out[0]);
    }
    if (pid <= 0) return -1;
    return wait_for(pid);
}

std::string XServer::state() const {
    // Looked at without reaping it: the destructor still ends and waits for this pid.
    siginfo_t info{};
    const bool runs = pid_ > 0 &&
                      waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                      info.si_pid == 0;
    return (display_.empty() ? std::string("no display") : display_) + (runs ? ", runs" : ", ended") +
           ", said: " + read_file(log_.file("Xvfb.log"));
}

}  // namespace test_support
