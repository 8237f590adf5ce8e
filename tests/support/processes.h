#pragma once
// Processes of a test's or a benchmark's own: started without a shell, with the
// environment given, waited for under a time limit. Links nothing of the project, so the
// benchmarks use it too.
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

// How long a test waits for what it starts: a fully loaded two-core machine can take many
// seconds to start an X server, a terminal and the program. A wait ends as soon as its
// condition holds, so only a failing test waits this long.
constexpr int patient_timeout_ms = 60000;

// Calls condition every step_ms until it holds (true) or timeout_ms have passed (false).
bool wait_until(const std::function<bool()>& condition, int timeout_ms = patient_timeout_ms,
                int step_ms = 50);

void sleep_ms(int milliseconds);

// Starts argv with only the environment given, in folder when one is given: stdin from
// /dev/null, stdout to out_fd (or /dev/null), stderr into stderr_file. The signal mask is
// cleared: the window front end blocks the signals it waits for, and a child of a process
// that ran it must still end on SIGTERM. Its pid, or 0 when it could not start.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            int out_fd = -1, const std::string& stderr_file = "/dev/null", const std::string& folder = "");

// Waits for a child, through EINTR: its exit status, or -1 when it did not exit normally.
int wait_for(pid_t pid);

struct CommandResult {
    int status = -1;     // the exit status, or -1 when it did not exit normally
    std::string output;  // standard output and standard error
};

// Runs argv without a shell, in this process's environment; standard input from
// /dev/null, standard error to output.
CommandResult run(const std::vector<std::string>& argv);

bool program_exists(const std::string& name);  // on the PATH

// A process of the test's own, given only the environment passed; ended (SIGTERM, then
// waited for) with the object. extra_fd: a descriptor of the test's that the process
// gets as descriptor 3.
class BackgroundProcess {
public:
    // log: a file for its standard output and error, so a failing test can show them.
    BackgroundProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                      int extra_fd = -1, const std::string& log = "/dev/null");
    ~BackgroundProcess();
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;
    bool started() const { return pid_ > 0; }
    // Its wait status once it has ended, without waiting.
    std::optional<int> ended();

private:
    int pid_ = 0;
    std::optional<int> status_;
};

}  // namespace test_support
