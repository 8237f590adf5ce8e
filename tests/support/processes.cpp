/*
 * Starts child processes with posix_spawn and collects how they end. spawn hands back a pid for
 * the caller to pass to wait_for, run does both and gathers the output through a pipe, and
 * BackgroundProcess ties a child's life to an object. Descriptors and the folder are set up as
 * file actions, which the child carries out in the order they were added.
 */
#include "tests/support/processes.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>

extern char** environ;

namespace test_support {

namespace {

// The pointers lead into the strings of words, which must outlive them and stay unchanged; the
// closing null ends the list for exec.
std::vector<char*> c_strings(const std::vector<std::string>& words) {
    std::vector<char*> pointers;
    for (const std::string& word : words) pointers.push_back(const_cast<char*>(word.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

bool wait_until(const std::function<bool()>& condition, int timeout_ms, int step_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // The condition is tested before the clock, so it is called at least once, and once more after
    // the last sleep before the wait gives up.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        sleep_ms(step_ms);
    }
    return true;
}

void sleep_ms(int milliseconds) {
    // 1500 ms becomes 1 s and 500000000 ns. When a signal interrupts the sleep, nanosleep writes
    // the time left back into time, so the loop sleeps only the rest.
    timespec time{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    while (nanosleep(&time, &time) != 0 && errno == EINTR) {
    }
}

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment, int out_fd,
            const std::string& stderr_file, const std::string& folder) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (out_fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // Added before the change of folder, so a relative stderr_file is taken from the caller's
    // current directory, not from folder.
    posix_spawn_file_actions_addopen(&actions, 2, stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    const auto args = c_strings(argv);
    const auto env = c_strings(environment);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    // posix_spawnp returns an error number instead of setting errno. It looks the program up on
    // this process's PATH, not on the one in environment.
    const int failed = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), env.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : 0;
}

int wait_for(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    // A child ended by a signal gives -1, the same as a failed wait.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

CommandResult run(const std::vector<std::string>& argv) {
    int out[2];
    // Close-on-exec: a child another thread starts meanwhile (a tmux server, which lives
    // on) must not hold this pipe open, or its reader never sees the end.
    if (pipe2(out, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    const auto args = c_strings(argv);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must go before the loop below, or read would wait for
    // ever for an end of file.
    close(out[1]);
    CommandResult result;
    char buffer[4096];
    ssize_t count = 0;
    // The output is read to its end before the child is waited for: a child that filled the pipe
    // would block, and waiting first would never return.
    while ((count = read(out[0], buffer, sizeof buffer)) > 0)
        result.output.append(buffer, static_cast<std::size_t>(count));
    close(out[0]);
    if (spawned != 0) return result;
    result.status = wait_for(pid);
    return result;
}

bool program_exists(const std::string& name) { return run({"sh", "-c", "command -v " + name}).status == 0; }

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv,
                                     const std::vector<std::string>& environment, int extra_fd,
                                     const std::string& log) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // Standard error shares the descriptor just opened, so both streams land in the log in the
    // order written.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (extra_fd >= 0) posix_spawn_file_actions_adddup2(&actions, extra_fd, 3);
    const auto args = c_strings(argv);
    const auto variables = c_strings(environment);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), variables.data()) == 0) pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
}

std::optional<int> BackgroundProcess::ended() {
    int status = 0;
    // A child can be waited for only once, so its status is kept and later calls return it without
    // asking again.
    if (!status_ && pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
    return status_;
}

BackgroundProcess::~BackgroundProcess() {
    // A child that ended() has already reaped must not be signalled, as its pid may by then belong
    // to another process.
    if (pid_ <= 0 || ended()) return;
    kill(pid_, SIGTERM);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace test_support
