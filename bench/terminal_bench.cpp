// What the terminal front end sends and how long it takes: the whole text screen, one
// keystroke, one graphics screen as sixel, kitty and symbols; beside writing a text
// screen's worth of raw bytes to the same terminal. Output goes to a pseudo-terminal
// whose other side is read by a thread, as a terminal emulator would.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>
#include <thread>

#include "bench/common/run_benchmarks.h"
#include "bench/graphics_machine.h"
#include "frontends/terminal/curses_screen.h"
#include "frontends/tty/image_kind.h"
#include "frontends/tty/tty_io.h"
#include "pictures/images.h"
#include "platform/graphics.h"
#include "platform/machine.h"
#include "program/plot/plot.h"
#include "program/textui/form.h"

namespace {

using namespace frontends::terminal;
using namespace frontends::tty;
using namespace pictures;

constexpr double A[11] = {0.05, 0.1, 0.15, 0.2, 0.25, 0.3, 0.25, 0.2, 0.15, 0.1, 0.05};
constexpr double B[11] = {1.0, -0.9, 0.8, -0.7, 0.6, -0.5, 0.4, -0.3, 0.2, -0.1, 0.05};

// The program's own screens: the form as coeff_box leaves it, and the magnitude plot.
struct Screens {
    Screens() {
        // The plot on a machine of its own, in graphics mode from the build's driver file.
        bench::GraphicsMachine rig;
        magnitude_screen(A, B, frame_of(getmaxx(), getmaxy()));
        plot = rig.framebuffer();

        // The headless front end hands the form one F10, so coeff_box returns with the
        // form on the screen; its machine is installed over the plot's for its scope.
        frontends::script::ScriptFrontend frontend({{0, 68}}, rig.folder());
        vpc::Machine machine(frontend, vpc::Settings{});
        const vpc::MachineScope scope(machine);
        textmode(3);
        coeff_box();
        form = machine.console().screen();
        typed = form;
        typed.at(27, 8).ch = '1';
        typed.cursor_column = 28;
    }
    vpc::TextScreen form;
    vpc::TextScreen typed;
    vpc::Framebuffer plot;
};

const Screens& screens() {
    static const Screens made;
    return made;
}

// An 80x25 pseudo-terminal of 8x16-pixel cells, its output counted.
class Terminal {
public:
    Terminal() {
        winsize size{};
        size.ws_col = 80;
        size.ws_row = 25;
        size.ws_xpixel = 640;
        size.ws_ypixel = 400;
        if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) std::abort();
        reader_ = std::thread([this] {
            char buffer[65536];
            while (!stop_) {
                pollfd ready{master_, POLLIN, 0};
                if (poll(&ready, 1, 20) <= 0) continue;
                const ssize_t count = read(master_, buffer, sizeof buffer);
                if (count > 0) bytes_ += static_cast<std::uint64_t>(count);
            }
        });
    }
    ~Terminal() {
        stop_ = true;
        reader_.join();
        close(master_);
        close(slave_);
    }
    int fd() const { return slave_; }
    // Everything written has been read: the pty holds nothing more.
    std::uint64_t settled_bytes() {
        std::uint64_t last = ~0ull;
        while (last != bytes_) {
            last = bytes_;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        return bytes_;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> bytes_{0};
    std::thread reader_;
};

void report_bytes(benchmark::State& state, Terminal& terminal, std::uint64_t before) {
    const std::uint64_t sent = terminal.settled_bytes() - before;
    state.counters["bytes"] =
        benchmark::Counter(static_cast<double>(sent) / static_cast<double>(state.iterations()));
}

void BM_baseline_write_4000_bytes(benchmark::State& state) {
    Terminal terminal;
    const std::string cells(4000, 'x');
    const std::uint64_t before = terminal.settled_bytes();
    for (auto _ : state) host::write_all(terminal.fd(), cells);
    report_bytes(state, terminal, before);
}
BENCHMARK(BM_baseline_write_4000_bytes);

void BM_whole_text_screen(benchmark::State& state) {
    Terminal terminal;
    CursesScreen screen(terminal.fd(), terminal.fd(), "xterm-256color");
    const std::uint64_t before = terminal.settled_bytes();
    for (auto _ : state) {
        screen.invalidate();
        screen.show_text(screens().form);
    }
    report_bytes(state, terminal, before);
}
BENCHMARK(BM_whole_text_screen);

// A digit typed into the current field: the form, then the form with the digit, and so on.
void BM_one_keystroke(benchmark::State& state) {
    Terminal terminal;
    CursesScreen screen(terminal.fd(), terminal.fd(), "xterm-256color");
    screen.show_text(screens().form);
    const std::uint64_t before = terminal.settled_bytes();
    bool typed = false;
    for (auto _ : state) {
        typed = !typed;
        screen.show_text(typed ? screens().typed : screens().form);
    }
    report_bytes(state, terminal, before);
}
BENCHMARK(BM_one_keystroke);

// The magnitude plot as each image kind, encoded from the 640x480 framebuffer for an
// 80x25, 200x60 and 400x120 terminal of 8x16-pixel cells (the 80x25 figure is the
// baseline of the larger ones) and written to the same 80x25 pty: a pty passes bytes
// whatever size it says it has, so only the encoding differs between the sizes.
PictureFit fit_for(ImageKind kind, const benchmark::State& state) {
    const int columns = static_cast<int>(state.range(0));
    const int rows = static_cast<int>(state.range(1));
    return fit_picture(kind, columns, rows, {columns * 8, rows * 16});
}

void terminal_sizes(benchmark::internal::Benchmark* b) {
    b->Args({80, 25})->Args({200, 60})->Args({400, 120})->Unit(benchmark::kMillisecond);
}

void BM_graphics_screen_sixel(benchmark::State& state) {
    Terminal terminal;
    const PictureFit fit = fit_for(ImageKind::sixel, state);
    const std::uint64_t before = terminal.settled_bytes();
    for (auto _ : state)
        host::write_all(terminal.fd(), "\x1b[H" + sixel_image(screens().plot, fit.width_px, fit.height_px));
    report_bytes(state, terminal, before);
}
BENCHMARK(BM_graphics_screen_sixel)->Apply(terminal_sizes);

// Growing is left to the terminal, shrinking is done here, as the front end does.
void BM_graphics_screen_kitty(benchmark::State& state) {
    Terminal terminal;
    const PictureFit fit = fit_for(ImageKind::kitty, state);
    const vpc::Framebuffer& plot = screens().plot;
    const bool grows = fit.width_px >= plot.width_px && fit.height_px >= plot.height_px;
    const std::uint64_t before = terminal.settled_bytes();
    for (auto _ : state)
        host::write_all(
            terminal.fd(),
            "\x1b[H" + kitty_image(grows ? plot : scale_picture(plot, fit.width_px, fit.height_px),
                                   fit.columns, fit.rows));
    report_bytes(state, terminal, before);
}
BENCHMARK(BM_graphics_screen_kitty)->Apply(terminal_sizes);

void BM_graphics_screen_symbols(benchmark::State& state) {
    Terminal terminal;
    CursesScreen screen(terminal.fd(), terminal.fd(), "xterm-256color");
    screen.set_size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const PictureFit fit = fit_for(ImageKind::symbols, state);
    SymbolArt art;
    const std::uint64_t before = terminal.settled_bytes();
    for (auto _ : state) {
        screen.invalidate();
        screen.show_symbols(art.draw(screens().plot, fit.columns, fit.rows, SymbolSet::unicode_blocks));
    }
    report_bytes(state, terminal, before);
}
BENCHMARK(BM_graphics_screen_symbols)->Apply(terminal_sizes);

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    return bench::run_benchmarks(argc, argv);
}
