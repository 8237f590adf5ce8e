#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <span>
#include <string>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "printing/destinations/deadline.h"
#include "printing/destinations/destinations.h"

extern char** environ;

namespace printing {

namespace {

// What the command says on standard error is the reason when it fails; a few lines of
// it say enough.
constexpr std::size_t kept_error_bytes = 400;

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

std::string first_line(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

// The job on the standard input of the command the user typed after |, run by /bin/sh as
// a shell line is: the user's own words, nothing of ours in them. Its output goes
// nowhere (the screen is the program's), its standard error is kept for the reason, and
// it has no other descriptor of ours. It runs in a process group of its own: a command
// that does not end within the timeout is stopped with every process of that group,
// which is everything it starts unless it moves a process out (setsid, a daemon's
// double fork), as a shell's job control would stop it.
class CommandDestination final : public vpc::PrinterDestination {
public:
    CommandDestination(const vpc::PrinterSetting& setting, Interruption interruption)
        : command_(setting.target),
          where_(setting.where()),
          timeout_ms_(setting.timeout_ms),
          interruption_(std::move(interruption)) {}

    vpc::Delivery deliver(std::string_view job) noexcept override {
        Child child;
        std::string reason;
        if (!start(child, reason)) return {false, reason};
        const bool fed = feed(child, job, reason);
        close_fd(child.input);
        const bool ended = finish(child, fed ? &reason : nullptr);
        close_fd(child.errors);
        close_fd(child.unread);
        if (!fed) return {false, reason};
        return {ended, reason};
    }
    std::string where() const override { return where_; }

private:
    struct Child {
        pid_t pid = -1;
        int input = -1;
        int errors = -1;
        // A read end of the command's input pipe of our own: what is still in the pipe
        // once the command has ended is what it never took.
        int unread = -1;
        bool reaped = false;
        int status = 0;
        std::string said;  // its standard error, the first bytes
    };

    std::string seconds() const { return std::to_string(timeout_ms_ / 1000) + " s"; }

    bool start(Child& child, std::string& reason) const {
        int input[2];
        int errors[2];
        if (::pipe2(input, O_CLOEXEC) != 0) {
            reason = std::string("cannot make a pipe: ") + std::strerror(errno);
            return false;
        }
        if (::pipe2(errors, O_CLOEXEC) != 0) {
            reason = std::string("cannot make a pipe: ") + std::strerror(errno);
            ::close(input[0]);
            ::close(input[1]);
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
        // Whatever a library opened without close-on-exec (the terminal, a display's
        // connection) must not reach the command: it could write on the program's screen
        // and keep the terminal open after the program.
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // The machine ignores SIGPIPE and the terminal front end blocks signals it
        // handles itself; the command starts with neither.
        sigset_t all;
        sigfillset(&all);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes,
                                 POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
        // "--": a command that starts with "-" is the user's command, not options of sh.
        char* const argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>("--"),
                              const_cast<char*>(command_.c_str()), nullptr};
        const int error = ::posix_spawn(&child.pid, "/bin/sh", &actions, &attributes, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        child.unread = input[0];
        ::close(errors[1]);
        child.input = input[1];
        child.errors = errors[0];
        if (error != 0) {
            reason = std::string("cannot start /bin/sh: ") + std::strerror(error);
            close_fd(child.input);
            close_fd(child.errors);
            close_fd(child.unread);
            return false;
        }
        ::fcntl(child.input, F_SETFL, O_NONBLOCK);
        ::fcntl(child.errors, F_SETFL, O_NONBLOCK);
        return true;
    }

    static void read_errors(Child& child) {
        char chunk[1024];
        for (;;) {
            const ssize_t got = ::read(child.errors, chunk, sizeof chunk);
            if (got > 0) {
                if (child.said.size() < kept_error_bytes)
                    child.said.append(chunk,
                                      std::min<std::size_t>(got, kept_error_bytes - child.said.size()));
                continue;
            }
            if (got < 0 && errno == EINTR) continue;
            if (got == 0) close_fd(child.errors);
            return;
        }
    }

    // Standard error is read while the job goes in: a command that says much before it
    // reads would otherwise wait on us as we wait on it.
    bool feed(Child& child, std::string_view job, std::string& reason) const {
        std::int64_t deadline = now_ms() + timeout_ms_;
        while (!job.empty()) {
            pollfd fds[2] = {{child.input, POLLOUT, 0}, {child.errors, POLLIN, 0}};
            // Woken now and then to see whether the command has ended.
            const Waited waited = wait_for(std::span(fds, child.errors >= 0 ? 2 : 1),
                                           std::min(deadline, now_ms() + 100), interruption_);
            if (waited == Waited::interrupted) {
                reason = interrupted_reason;
                return false;
            }
            if (waited == Waited::timed_out && ::waitpid(child.pid, &child.status, WNOHANG) == child.pid) {
                child.reaped = true;
                reason = "the command ended before it took the whole job";
                return false;
            }
            if (waited == Waited::timed_out && left_ms(deadline) == 0) {
                reason = "the command took no byte for " + seconds();
                return false;
            }
            if (waited == Waited::timed_out) continue;
            if ((fds[1].revents & (POLLIN | POLLHUP)) != 0) read_errors(child);
            if ((fds[0].revents & (POLLOUT | POLLERR | POLLHUP)) == 0) continue;
            const ssize_t written = ::write(child.input, job.data(), job.size());
            if (written > 0) {
                job.remove_prefix(static_cast<std::size_t>(written));
                deadline = now_ms() + timeout_ms_;
            } else if (written < 0 && errno != EINTR && errno != EAGAIN) {
                reason = "the command ended before it took the whole job";
                return false;
            }
        }
        return true;
    }

    // Waits for the command's end; when reason is null the job failed already and only
    // the child needs reaping, at once.
    bool finish(Child& child, std::string* reason) const {
        const std::int64_t deadline = now_ms() + (reason != nullptr ? timeout_ms_ : 0);
        int& status = child.status;
        while (!child.reaped) {
            const pid_t done = ::waitpid(child.pid, &status, WNOHANG);
            if (done == child.pid) break;
            if (done < 0 && errno != EINTR) {
                if (reason != nullptr) *reason = "the command's end was lost";
                return false;
            }
            // Reading its standard error doubles as the pause between looks.
            pollfd in{child.errors, POLLIN, 0};
            const Waited waited = left_ms(deadline) == 0
                                      ? Waited::timed_out
                                      : wait_for(std::span(&in, child.errors >= 0 ? 1 : 0),
                                                 std::min(deadline, now_ms() + 20), interruption_);
            if (waited == Waited::ready) read_errors(child);
            if (waited == Waited::interrupted || left_ms(deadline) == 0) {
                ::kill(-child.pid, SIGKILL);
                while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
                }
                if (reason != nullptr)
                    *reason = waited == Waited::interrupted
                                  ? interrupted_reason
                                  : "the command did not end within " + seconds() + " and was stopped";
                return false;
            }
        }
        if (child.errors >= 0) read_errors(child);
        if (reason == nullptr) return false;
        const std::string said = first_line(child.said);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            int unread = 0;
            if (::ioctl(child.unread, FIONREAD, &unread) != 0 || unread == 0) return true;
            *reason = "the command ended with " + std::to_string(unread) + " bytes of the job unread";
            return false;
        }
        if (WIFEXITED(status))
            *reason = "the command ended with status " + std::to_string(WEXITSTATUS(status));
        else
            *reason = "the command was ended by signal " + std::to_string(WTERMSIG(status));
        if (!said.empty()) *reason += ": " + said;
        return false;
    }

    std::string command_;
    std::string where_;
    int timeout_ms_;
    Interruption interruption_;
};

}  // namespace

std::unique_ptr<vpc::PrinterDestination> command_destination(const vpc::PrinterSetting& setting,
                                                             Interruption interruption) {
    return std::make_unique<CommandDestination>(setting, std::move(interruption));
}

}  // namespace printing
