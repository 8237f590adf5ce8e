#include "test_support.h"

#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/palette.h"

extern char** environ;

namespace frontends::terminal::testing {

CommandResult run(const std::vector<std::string>& argv) {
    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    CommandResult result;
    char buffer[4096];
    ssize_t count = 0;
    while ((count = read(out[0], buffer, sizeof buffer)) > 0)
        result.output.append(buffer, static_cast<std::size_t>(count));
    close(out[0]);
    if (spawned != 0) return result;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (extra_fd >= 0) posix_spawn_file_actions_adddup2(&actions, extra_fd, 3);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<char*> variables;
    for (const std::string& variable : environment) variables.push_back(const_cast<char*>(variable.c_str()));
    variables.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), variables.data()) == 0) pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
}

std::optional<int> BackgroundProcess::ended() {
    int status = 0;
    if (!status_ && pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
    return status_;
}

BackgroundProcess::~BackgroundProcess() {
    if (pid_ <= 0 || ended()) return;
    kill(pid_, SIGTERM);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
}

std::string shell_quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string filtresp_path() { return std::string(FILTRESP_BUILD_DIR) + "/filtresp"; }

ProgramFolder::ProgramFolder(const std::string& variables, const std::string& program,
                             const std::vector<std::string>& arguments) {
    std::string quoted_arguments;
    for (const std::string& argument : arguments) quoted_arguments += " " + shell_quoted(argument);
    std::filesystem::copy_file(std::string(FILTRESP_BUILD_DIR) + "/EGAVGA.BGI", folder_.file("EGAVGA.BGI"));
    // bash, because it goes on after a child that ended by a SIGINT it did not get
    // itself; the shell stays so the terminal can still be read.
    std::ofstream(folder_.file("run.sh"))
        << "cd " << shell_quoted(folder_.path().string()) << " || exit 1\n"
        << "stty -g > stty-before\n"
        << "env -i PATH=/usr/bin:/bin HOME=" << shell_quoted(folder_.path().string()) << " LANG=C.UTF-8 "
        << variables << " " << shell_quoted(program) << quoted_arguments << "\n"
        << "echo $? > status.tmp && mv status.tmp status\n"
        << "stty -g > stty-after\n"
        << "exec sleep 600\n";
}

std::optional<int> ProgramFolder::wait_for_exit(int timeout_ms) const {
    std::optional<int> status;
    wait_until(
        [&] {
            const std::string text = read_file(folder_.file("status"));
            if (!text.empty() && !stty_after().empty()) status = std::stoi(text);
            return status.has_value();
        },
        timeout_ms, 40);
    return status;
}

bool wait_until(const std::function<bool()>& condition, int timeout_ms, int step_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        sleep_ms(step_ms);
    }
    return true;
}

void sleep_ms(int milliseconds) {
    timespec time{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    while (nanosleep(&time, &time) != 0 && errno == EINTR) {
    }
}

int RgbImage::pc_colour_at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    int best = 0;
    int best_distance = std::numeric_limits<int>::max();
    for (std::size_t c = 0; c < vpc::palette.size(); ++c) {
        const int dr = rgb[i] - vpc::palette[c].r;
        const int dg = rgb[i + 1] - vpc::palette[c].g;
        const int db = rgb[i + 2] - vpc::palette[c].b;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < best_distance) {
            best = static_cast<int>(c);
            best_distance = distance;
        }
    }
    return best;
}

std::optional<RgbImage> read_png(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return std::nullopt;
    image.format = PNG_FORMAT_RGB;
    RgbImage result;
    result.width = static_cast<int>(image.width);
    result.height = static_cast<int>(image.height);
    result.rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return std::nullopt;
    }
    return result;
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace frontends::terminal::testing
