#pragma once
// What the terminal tests share: a private folder, running a command, reading a PNG.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vpc::terminal::testing {

// A new empty folder under the test's temporary directory, removed with the object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

struct CommandResult {
    int status = -1;  // the exit status, or -1 when it did not exit normally
    std::string output;  // standard output
};

// Runs argv without a shell; standard input from /dev/null, standard error to output.
CommandResult run(const std::vector<std::string>& argv);

bool program_exists(const std::string& name);  // on the PATH

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // three bytes a pixel, row after row
    int pc_colour_at(int x, int y) const;  // the nearest of the 16 PC colours
};

std::optional<RgbImage> read_png(const std::string& path);

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

}  // namespace vpc::terminal::testing
