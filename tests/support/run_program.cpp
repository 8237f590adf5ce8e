/*
 * Runs a program in a scratch folder and gathers what it leaves behind. run_program fills the
 * folder, start forks the child with its two outputs on pipes, collect drains the pipes and reaps
 * the child, and read_results loads the files. One ProgramRun is passed along and filled on the
 * way. The order matters: the files are read only once the child has ended, and before the scratch
 * folder goes out of scope and is removed.
 */
#include "tests/support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "frontends/script/png_image.h"
#include "frontends/script/text_dump.h"
#include "tests/support/scratch_folder.h"

namespace test_support {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void write_whole_file(const fs::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream buffers, so a failed write may show only when the bytes are flushed.
    if (!file.flush()) throw std::runtime_error("cannot write " + path.string());
}

struct Child {
    pid_t pid = -1;
    int out_fd = -1;
    int err_fd = -1;
};

// Everything the child needs is built before fork: between fork and exec only
// async-signal-safe calls may run.
Child start(const fs::path& program, const std::vector<std::string>& args,
            const vpc::Environment& environment, const fs::path& dir, const fs::path& standard_input,
            std::uint64_t file_size_limit_bytes) {
    std::vector<std::string> env_strings;
    for (const auto& [name, value] : environment) env_strings.push_back(name + "=" + value);
    std::vector<char*> argv;
    const std::string program_string = program.string();
    argv.push_back(const_cast<char*>(program_string.c_str()));
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    // The pointers are taken only now that env_strings is full: a later push_back could move the
    // strings and leave envp dangling.
    for (auto& entry : env_strings) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const std::string dir_string = dir.string();
    const std::string input_string =
        standard_input.empty() ? std::string("/dev/null") : standard_input.string();

    int out_pipe[2];
    int err_pipe[2];
    // Close-on-exec keeps the pipe ends out of the new program. The copies dup2 puts on 1 and 2
    // don't inherit the flag, so those alone survive the exec.
    if (::pipe2(out_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
        ::close(out_pipe[0]);
        ::close(out_pipe[1]);
        throw std::runtime_error("pipe failed");
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);  // its own group, so a timeout kills whatever it started too
        if (file_size_limit_bytes > 0) {
            const rlimit limit{file_size_limit_bytes, file_size_limit_bytes};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
        }
        // Opened before chdir, so a relative input path counts from the caller's working folder. A
        // relative program path is resolved after it, from the run folder.
        const int null_fd = ::open(input_string.c_str(), O_RDONLY);
        if (::chdir(dir_string.c_str()) != 0 || null_fd < 0 || ::dup2(null_fd, 0) < 0 ||
            ::dup2(out_pipe[1], 1) < 0 || ::dup2(err_pipe[1], 2) < 0)
            ::_exit(126);
        ::execve(program_string.c_str(), argv.data(), envp.data());
        // Reached only when execve fails. Descriptor 2 is the pipe by now, so the message ends up
        // in ProgramRun::err; the exit status is 127 here and 126 when the setup before it failed.
        constexpr char message[] = "run_program: cannot execute the program\n";
        [[maybe_unused]] const auto written = ::write(2, message, sizeof message - 1);
        ::_exit(127);
    }
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    // The parent gives up its write ends first: while it held one, reading would never meet the
    // end of the output. After a failed fork only the read ends are left to close.
    if (pid < 0) {
        ::close(out_pipe[0]);
        ::close(err_pipe[0]);
        throw std::runtime_error("fork failed");
    }
    return {pid, out_pipe[0], err_pipe[0]};
}

// Reading the output and waiting for the exit share one deadline, so timeout_ms bounds the two
// together, not each.
void collect(Child& child, int timeout_ms, ProgramRun& run) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    auto remaining_ms = [&] {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // Clamped at 0 because poll takes a negative timeout as "wait for ever".
        return static_cast<int>(std::max<decltype(left)>(left, 0));
    };
    std::string* sinks[2] = {&run.out, &run.err};
    // Both pipes are watched at once: if one were read to its end first, a child blocked on the
    // other, full one would never finish.
    pollfd fds[2] = {{child.out_fd, POLLIN, 0}, {child.err_fd, POLLIN, 0}};
    int open_fds = 2;
    while (open_fds > 0 && !run.timed_out) {
        const int ready = ::poll(fds, 2, remaining_ms());
        if (ready < 0 && errno == EINTR) continue;
        // 0 means the deadline passed; a poll error other than an interruption is treated the same
        // way, and the child is killed below.
        if (ready <= 0) {
            run.timed_out = true;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // Any event leads to a read, a hang-up too: read then returns what is left, and 0 at
            // the end, which closes the pipe.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else {
                ::close(fds[i].fd);
                // poll skips entries with a negative descriptor, so the other pipe can go on
                // alone.
                fds[i].fd = -1;
                --open_fds;
            }
        }
    }
    // A program that closed its output may still be running: wait, but not past the deadline.
    int status = 0;
    while (!run.timed_out) {
        // WNOHANG returns 0 while the child runs, so the loop looks again after at most 5 ms, or
        // sooner near the deadline: with 3 ms left it sleeps 3.
        const pid_t done = ::waitpid(child.pid, &status, WNOHANG);
        if (done == child.pid) break;
        if (done < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
        if (remaining_ms() == 0)
            run.timed_out = true;
        else
            ::poll(nullptr, 0, std::min(remaining_ms(), 5));
    }
    // The negative pid kills the whole group; the second kill reaches a child that had not yet
    // made its group. The child is not reaped yet on this path, so its pid is still its own, and
    // the blocking waitpid collects it.
    if (run.timed_out) {
        ::kill(-child.pid, SIGKILL);
        ::kill(child.pid, SIGKILL);
        while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    // Pipes read to their end are already -1; after a timeout one or both may still be open.
    for (const auto& fd : fds)
        if (fd.fd >= 0) ::close(fd.fd);
    if (WIFEXITED(status)) run.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
}

Dump read_dump(const fs::path& dir, const std::string& name) {
    Dump dump;
    dump.name = name;
    const auto text = frontends::script::read_text_dump(dir / (name + ".txt"));
    if (!text) throw std::runtime_error("the dump " + name + ".txt does not read back");
    dump.text = *text;
    // A missing picture is normal and leaves graphics empty; one that exists but can't be decoded
    // throws.
    if (fs::exists(dir / (name + ".png"))) {
        dump.graphics = frontends::script::read_png(dir / (name + ".png"));
        if (!dump.graphics) throw std::runtime_error("the dump " + name + ".png does not read back");
    }
    return dump;
}

void read_results(const fs::path& run_dir, const RunOptions& options, ProgramRun& run) {
    const fs::path dumps = run_dir / "dumps";
    std::vector<std::pair<unsigned long, std::string>> numbered;
    std::error_code ignored;
    // With an error code, a missing dumps folder gives an empty range instead of an exception.
    for (const auto& entry : fs::directory_iterator(dumps, ignored)) {
        const fs::path name = entry.path().filename();
        const std::string stem = name.stem().string();
        // Digits only: this keeps "final" out of the numbered dumps and gives stoul something it
        // can parse.
        if (name.extension() == ".txt" && !stem.empty() &&
            stem.find_first_not_of("0123456789") == std::string::npos)
            numbered.emplace_back(std::stoul(stem), stem);
    }
    // A directory is listed in no set order. Sorting by value puts "2" before "10", which sorting
    // by name would not.
    std::sort(numbered.begin(), numbered.end());
    for (const auto& [number, stem] : numbered) run.dumps.push_back(read_dump(dumps, stem));
    if (fs::exists(dumps / "final.txt")) run.final_dump = read_dump(dumps, "final");

    std::ifstream log(dumps / "speaker.log");
    for (std::string line; std::getline(log, line);) run.speaker.push_back(line);

    const fs::path printer = run_dir / options.printer_file;
    if (fs::exists(printer)) run.printer = read_file(printer);
}

}  // namespace

std::string ProgramRun::summary() const {
    // The timeout is tested first because a run killed for it normally carries signal 9 as well.
    std::string text = timed_out ? "timed out"
                       : signal  ? "signal " + std::to_string(signal)
                                 : "exit status " + std::to_string(exit_status);
    text += ", " + std::to_string(dumps.size()) + " dumps";
    if (!err.empty()) text += ", stderr: " + err;
    return text;
}

ProgramRun run_program(const RunOptions& options) {
    const fs::path build_dir = FILTRESP_BUILD_DIR;
    ScratchFolder dir("run");
    // Set before anything else can throw, so the folder of a run that fails is kept too.
    if (options.keep_dir) dir.keep();
    // The last two cases both leave the run folder without the file; they differ in where the
    // program itself lies, settled below.
    switch (options.driver) {
        case DriverFile::standard: fs::copy_file(build_dir / "EGAVGA.BGI", dir.path() / "EGAVGA.BGI"); break;
        case DriverFile::given: write_whole_file(dir.path() / "EGAVGA.BGI", options.driver_text); break;
        case DriverFile::none:
        case DriverFile::installation: break;
    }
    fs::path program = options.program.empty() ? build_dir / "filtresp-script" : options.program;
    if (options.driver == DriverFile::none) {
        fs::create_directory(dir.path() / "elsewhere");
        fs::copy_file(program, dir.path() / "elsewhere" / program.filename());
        program = dir.path() / "elsewhere" / program.filename();
    }
    ProgramRun run;
    run.dir = dir.path();
    std::vector<std::string> arguments = options.arguments;
    // "dumps" is relative and the child starts in the run folder, so the dumps land where
    // read_results looks for them.
    if (options.script_keys)
        arguments.insert(arguments.end(), {"--keys", options.keys, "--dump-dir", "dumps"});
    Child child = start(program, arguments, options.environment, dir.path(), options.standard_input,
                        options.file_size_limit_bytes);
    collect(child, options.timeout_ms, run);
    read_results(dir.path(), options, run);
    return run;
}

// Both end columns are included: 1 to 80 gives 80 characters, and a from_column past to_column
// gives an empty string.
std::string text_row(const vpc::TextScreen& screen, int row, int from_column, int to_column) {
    std::string text;
    for (int column = from_column; column <= to_column; ++column)
        text += static_cast<char>(screen.at(column, row).ch);
    return text;
}

std::string attr_row(const vpc::TextScreen& screen, int row, int from_column, int to_column) {
    constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    for (int column = from_column; column <= to_column; ++column) {
        if (!text.empty()) text += ' ';
        // The high four bits come first: attributes 0x1F and 0x07 give "1F 07".
        const std::uint8_t attr = screen.at(column, row).attr;
        text += hex[attr >> 4];
        text += hex[attr & 0xF];
    }
    return text;
}

}  // namespace test_support
