// The whole `filtresp` in a pseudo-terminal that answers the terminal's questions as a
// sixel-capable xterm does, timed from outside as a person would see it: start to the
// form drawn, F10 to the plot's last byte at three terminal sizes in each image kind,
// the bytes a key sends, the peak memory. The plot is a fourth-order Butterworth
// low-pass, a curve across the whole screen as a user's filter draws it. Beside each, a
// bare ncursesw program in the same pty (start, as a ratio run by run; memory) or the
// 80x25 figure (sizes).
//
// "The last byte" is the last one before the terminal has been quiet for quiet_ms; the
// quiet time itself is not counted.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bench/common/run_benchmarks.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int quiet_ms = 150;

struct Size {
    int columns;
    int rows;
};

// One program in a pty of 8x16-pixel cells; the pty's master side is ours.
class PtyProgram {
public:
    PtyProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment, Size size) {
        winsize ws{};
        ws.ws_col = static_cast<unsigned short>(size.columns);
        ws.ws_row = static_cast<unsigned short>(size.rows);
        ws.ws_xpixel = static_cast<unsigned short>(size.columns * 8);
        ws.ws_ypixel = static_cast<unsigned short>(size.rows * 16);
        size_ = size;
        started_ = Clock::now();
        pid_ = forkpty(&master_, nullptr, nullptr, &ws);
        if (pid_ < 0) std::abort();
        if (pid_ == 0) {
            if (chdir(FILTRESP_BUILD_DIR) != 0) _exit(127);
            std::vector<char*> args;
            for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            std::vector<char*> env;
            for (const auto& e : environment) env.push_back(const_cast<char*>(e.c_str()));
            env.push_back(nullptr);
            execve(args[0], args.data(), env.data());
            _exit(127);
        }
    }
    ~PtyProgram() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            finish();
        }
        close(master_);
    }

    Clock::time_point started() const { return started_; }

    // Reads until text has appeared in what was read since `from` and the terminal was
    // then quiet; answers the questions on the way. The time of the last byte.
    Clock::time_point settle(std::string_view text, std::size_t from = 0) {
        Clock::time_point last = Clock::now();
        const auto give_up = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < give_up) {
            const bool seen = output_.find(text, from) != std::string::npos;
            pollfd ready{master_, POLLIN, 0};
            const int n = poll(&ready, 1, seen ? quiet_ms : 1000);
            if (n == 0 && seen) return last;
            if (n <= 0) continue;
            char buffer[65536];
            const ssize_t count = read(master_, buffer, sizeof buffer);
            // The program ended before it showed the text: a failed run, not a fast one.
            if (count <= 0) break;
            last = Clock::now();
            output_.append(buffer, static_cast<std::size_t>(count));
            answer();
        }
        std::fprintf(stderr, "terminal_process_bench: never saw \"%.*s\"; the terminal showed:\n%s\n",
                     int(text.size()), text.data(), output_.c_str());
        std::abort();
    }

    // Types one key and reads until the program has answered it, as a person types: the
    // PC's keyboard holds only so many keys ahead.
    void press(std::string_view key) {
        const std::size_t before = output_.size();
        type(key);
        const auto give_up = Clock::now() + std::chrono::seconds(20);
        while (output_.size() == before && Clock::now() < give_up) {
            pollfd ready{master_, POLLIN, 0};
            if (poll(&ready, 1, 1000) <= 0) continue;
            char buffer[65536];
            const ssize_t count = read(master_, buffer, sizeof buffer);
            if (count <= 0) break;
            output_.append(buffer, static_cast<std::size_t>(count));
            answer();
        }
        if (output_.size() == before) {
            std::fprintf(stderr, "terminal_process_bench: no answer to a key; the terminal showed:\n%s\n",
                         output_.c_str());
            std::abort();
        }
    }

    void type(std::string_view keys) {
        if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) std::abort();
    }

    const std::string& output() const { return output_; }

    // Ends the program and returns its peak resident memory in KiB.
    long finish() {
        if (pid_ <= 0) return 0;
        kill(pid_, SIGTERM);
        int status = 0;
        rusage usage{};
        while (wait4(pid_, &status, 0, &usage) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return usage.ru_maxrss;
    }

private:
    // The text area's pixels (XTWINOPS 14) and device attributes listing sixel.
    void answer() {
        for (std::size_t at; (at = output_.find("\x1b[14t", answered_)) != std::string::npos;) {
            const std::string reply =
                "\x1b[4;" + std::to_string(size_.rows * 16) + ";" + std::to_string(size_.columns * 8) + "t";
            type(reply);
            answered_ = at + 1;
        }
        for (std::size_t at; (at = output_.find("\x1b[c", answered_da_)) != std::string::npos;) {
            type("\x1b[?63;1;4;22c");
            answered_da_ = at + 1;
        }
    }

    pid_t pid_ = -1;
    int master_ = -1;
    Size size_{};
    Clock::time_point started_;
    std::string output_;
    std::size_t answered_ = 0;
    std::size_t answered_da_ = 0;
};

const std::string filtresp = std::string(FILTRESP_BUILD_DIR) + "/filtresp";
const std::string bare_curses = std::string(FILTRESP_BUILD_DIR) + "/bench/bare_curses";
constexpr std::string_view form_text = "FILTER COEFFICIENTS";
constexpr std::string_view f10 = "\x1b[21~";

// image: FILTRESP_IMAGE's value; none for the default, which asks the terminal.
std::vector<std::string> environment_for(const char* image) {
    std::vector<std::string> environment{"PATH=/usr/bin:/bin", "TERM=xterm-256color", "LANG=C.UTF-8"};
    if (image != nullptr) environment.push_back(std::string("FILTRESP_IMAGE=") + image);
    return environment;
}

// butter(4, 0.25): a low-pass at a quarter of the Nyquist frequency, each coefficient
// cut to the form's ten characters, typed key by key. Down moves to the next
// coefficient, Tab to the denominator's first.
void type_butterworth(PtyProgram& program) {
    const char* const numerator[] = {"0.01020948", "0.04083792", "0.06125689", "0.04083792", "0.01020948"};
    const char* const denominator[] = {"1", "-1.9684278", "1.7358607", "-0.7244708", "0.1203896"};
    const auto type_column = [&](const char* const(&column)[5]) {
        for (int l = 0; l < 5; ++l) {
            if (l > 0) program.press("\x1b[B");
            for (const char* c = column[l]; *c != 0; ++c) program.press(std::string_view(c, 1));
        }
    };
    type_column(numerator);
    program.press("\t");
    type_column(denominator);
}

double ms_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

void BM_start_bare_curses(benchmark::State& state) {
    long peak = 0;
    for (auto _ : state) {
        PtyProgram program({bare_curses}, environment_for("auto"), {80, 25});
        const auto drawn = program.settle("BARE CURSES READY");
        state.SetIterationTime(ms_between(program.started(), drawn) / 1000);
        peak = program.finish();
    }
    state.counters["peak_KiB"] = static_cast<double>(peak);
}
BENCHMARK(BM_start_bare_curses)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

double median_of(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The default start asks the terminal what it can show (answered at once here); with
// symbols no question is asked, as for the bare program. The bare program starts in the
// same pty just before each run, so the ratio compares runs on the same machine load.
void BM_start_to_form(benchmark::State& state, const char* image) {
    long peak = 0;
    std::vector<double> ours;
    std::vector<double> bare;
    for (auto _ : state) {
        {
            PtyProgram baseline({bare_curses}, environment_for("auto"), {80, 25});
            bare.push_back(ms_between(baseline.started(), baseline.settle("BARE CURSES READY")));
        }
        PtyProgram program({filtresp}, environment_for(image), {80, 25});
        const auto drawn = program.settle(form_text);
        ours.push_back(ms_between(program.started(), drawn));
        state.SetIterationTime(ours.back() / 1000);
        peak = program.finish();
    }
    state.counters["peak_KiB"] = static_cast<double>(peak);
    state.counters["bare_ms"] = median_of(bare);
    state.counters["ratio"] = median_of(ours) / median_of(bare);
}
BENCHMARK_CAPTURE(BM_start_to_form, default, nullptr)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);
BENCHMARK_CAPTURE(BM_start_to_form, symbols, "symbols")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

// F10 on the form holding the Butterworth filter to the plot's last byte.
void BM_plot(benchmark::State& state, const char* image) {
    const Size size{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
    long peak = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        PtyProgram program({filtresp}, environment_for(image), size);
        program.settle(form_text);
        type_butterworth(program);
        const std::size_t before = program.output().size();
        const auto pressed = Clock::now();
        program.type(f10);
        // Every kind starts with its own sequence; symbol art ends on a block character.
        const std::string_view start = std::string_view(image) == "sixel"   ? "\x1bP"
                                       : std::string_view(image) == "kitty" ? "\x1b_G"
                                                                            : "\xe2\x96";
        const auto last = program.settle(start, before);
        state.SetIterationTime(ms_between(pressed, last) / 1000);
        bytes = program.output().size() - before;
        peak = program.finish();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["peak_KiB"] = static_cast<double>(peak);
}
void plot_sizes(benchmark::internal::Benchmark* b) {
    b->Args({80, 25})->Args({200, 60})->Args({400, 120});
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
}
BENCHMARK_CAPTURE(BM_plot, sixel, "sixel")->Apply(plot_sizes);
BENCHMARK_CAPTURE(BM_plot, kitty, "kitty")->Apply(plot_sizes);
BENCHMARK_CAPTURE(BM_plot, symbols, "symbols")->Apply(plot_sizes);

// The bytes one key sends on the form, the digit beside the moves.
void BM_key_bytes(benchmark::State& state, std::string_view key) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        PtyProgram program({filtresp}, environment_for("symbols"), {80, 25});
        const auto start = Clock::now();
        program.settle(form_text);
        const std::size_t before = program.output().size();
        const auto pressed = Clock::now();
        program.type(key);
        program.settle("", before + 1);
        state.SetIterationTime(ms_between(pressed, Clock::now()) / 1000 - quiet_ms / 1000.0);
        bytes = program.output().size() - before;
        (void)start;
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
// The bytes one move between fields sends on a filled form (the coefficients typed,
// then the cursor up into a ten-character field), as each terminal type is sent them.
void BM_move_bytes_filled(benchmark::State& state, const char* term, std::string_view key) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::vector<std::string> environment = environment_for("symbols");
        environment[1] = std::string("TERM=") + term;
        PtyProgram program({filtresp}, environment, {80, 25});
        program.settle(form_text);
        type_butterworth(program);
        program.press("\x1b[A");
        const std::size_t before = program.output().size();
        const auto pressed = Clock::now();
        program.type(key);
        program.settle("", before + 1);
        state.SetIterationTime(ms_between(pressed, Clock::now()) / 1000 - quiet_ms / 1000.0);
        bytes = program.output().size() - before;
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void key_runs(benchmark::internal::Benchmark* b) {
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
}
BENCHMARK_CAPTURE(BM_key_bytes, digit, "1")->Apply(key_runs);
BENCHMARK_CAPTURE(BM_key_bytes, down, "\x1b[B")->Apply(key_runs);
BENCHMARK_CAPTURE(BM_key_bytes, up, "\x1b[A")->Apply(key_runs);
BENCHMARK_CAPTURE(BM_key_bytes, enter, "\r")->Apply(key_runs);
BENCHMARK_CAPTURE(BM_key_bytes, tab, "\t")->Apply(key_runs);
BENCHMARK_CAPTURE(BM_move_bytes_filled, xterm_256color_down, "xterm-256color", "\x1b[B")->Apply(key_runs);
BENCHMARK_CAPTURE(BM_move_bytes_filled, xterm_256color_tab, "xterm-256color", "\t")->Apply(key_runs);
BENCHMARK_CAPTURE(BM_move_bytes_filled, tmux_256color_down, "tmux-256color", "\x1b[B")->Apply(key_runs);
BENCHMARK_CAPTURE(BM_move_bytes_filled, tmux_256color_tab, "tmux-256color", "\t")->Apply(key_runs);
BENCHMARK_CAPTURE(BM_move_bytes_filled, xterm_direct_down, "xterm-direct", "\x1b[B")->Apply(key_runs);
BENCHMARK_CAPTURE(BM_move_bytes_filled, xterm_direct_tab, "xterm-direct", "\t")->Apply(key_runs);

}  // namespace

int main(int argc, char** argv) { return bench::run_benchmarks(argc, argv); }
