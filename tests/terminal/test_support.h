#pragma once
// What the terminal tests share: the program in a folder of its own with its terminal
// settings recorded, reading a PNG; the process helpers of tests/support.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/processes.h"
#include "tests/support/scratch_folder.h"

namespace frontends::terminal::testing {

using TempFolder = test_support::ScratchFolder;
using test_support::read_file;

// The process helpers every test shares, by the names the terminal tests know.
using test_support::BackgroundProcess;
using test_support::CommandResult;
using test_support::patient_timeout_ms;
using test_support::program_exists;
using test_support::run;
using test_support::sleep_ms;
using test_support::wait_until;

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

}  // namespace frontends::terminal::testing
