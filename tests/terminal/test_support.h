#pragma once
// What the terminal tests share: a private folder, running a command, reading a PNG.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"

namespace frontends::terminal::testing {

// How long a test waits for what it starts: a fully loaded two-core machine can take many
// seconds to start an X server, a terminal and the program. A wait ends as soon as its
// condition holds, so only a failing test waits this long.
constexpr int patient_timeout_ms = 60000;

// Calls condition every step_ms until it holds (true) or timeout_ms have passed (false).
bool wait_until(const std::function<bool()>& condition, int timeout_ms = patient_timeout_ms,
                int step_ms = 50);

using TempFolder = test_support::ScratchFolder;
using test_support::read_file;

struct CommandResult {
    int status = -1;     // the exit status, or -1 when it did not exit normally
    std::string output;  // standard output
};

// Runs argv without a shell; standard input from /dev/null, standard error to output.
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

std::string filtresp_path();

// A folder holding the graphics driver file and run.sh, which starts the program and
// records what the tests check: the terminal's settings before and after (stty-before,
// stty-after) and the exit status (status). The program gets only PATH, HOME, LANG and
// the variables given ("NAME=value" words for env; "$TERM" is the terminal's own).
// program: filtresp unless given.
class ProgramFolder {
public:
    explicit ProgramFolder(const std::string& variables, const std::string& program = filtresp_path(),
                           const std::vector<std::string>& arguments = {});
    const TempFolder& folder() const { return folder_; }
    std::string script() const { return folder_.file("run.sh"); }

    std::optional<int> wait_for_exit(int timeout_ms = patient_timeout_ms) const;
    std::string stty_before() const { return read_file(folder_.file("stty-before")); }
    std::string stty_after() const { return read_file(folder_.file("stty-after")); }

private:
    TempFolder folder_;
};

std::string shell_quoted(const std::string& text);

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;         // three bytes a pixel, row after row
    int pc_colour_at(int x, int y) const;  // the nearest of the 16 PC colours
};

std::optional<RgbImage> read_png(const std::string& path);

void write_file(const std::string& path, const std::string& bytes);

void sleep_ms(int milliseconds);

}  // namespace frontends::terminal::testing
