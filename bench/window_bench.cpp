// The window front end against a bare SDL2 program (bench/baseline/bare_sdl_window),
// both under an Xvfb of the benchmark's own, watched from outside as a person would
// see them: the time from starting the process to the first frame on the screen, and
// from a key press (XTest) to the changed pixels. Read the ratio of the pairs.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/common/run_benchmarks.h"
#include "tests/support/processes.h"
#include "tests/support/scratch_folder.h"

namespace {

using Clock = std::chrono::steady_clock;
using test_support::spawn;

// Kills with SIGKILL and then waits, so the process is gone and leaves no zombie before the next
// one starts. A pid of zero or less returns at once: kill() takes 0 as the caller's own process
// group and -1 as every process it may signal.
void end(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

// One X server for the whole benchmark, and a connection to it for watching.
struct Rig {
    pid_t server = 0;
    std::string display_name;
    ::Display* display = nullptr;
    std::string build = FILTRESP_BUILD_DIR;
    test_support::ScratchFolder scratch{"window-bench"};
    std::string folder = scratch.path().string();

    // Xvfb picks a free display number itself and writes it to the pipe, ended by a newline. Any
    // early return leaves display null, which the benchmarks test before they use anything else
    // here.
    Rig() {
        int fds[2];
        if (pipe(fds) != 0) return;
        server = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                        "-noreset", "-nolisten", "tcp"},
                       {"PATH=/usr/bin:/bin"});
        // Our copy of the write end has to go before the reading starts: with it open, a server
        // that died would never give end of file, and the loop would wait out its ten seconds.
        close(fds[1]);
        pollfd wait{fds[0], POLLIN, 0};
        std::string number;
        char c = 0;
        while (poll(&wait, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return;
        display_name = ":" + number;
        display = XOpenDisplay(display_name.c_str());
        // Asks for the MapNotify events of the root's direct children. This must come before any
        // program starts, or its window could be mapped unseen and mapped_window() would time out.
        if (display != nullptr) XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
        std::filesystem::copy_file(build + "/EGAVGA.BGI", folder + "/EGAVGA.BGI");
    }
    // The connection is closed while the server still runs; Xlib ends the whole process when it
    // finds its server gone.
    ~Rig() {
        if (display != nullptr) XCloseDisplay(display);
        end(server);
    }

    pid_t start(const std::vector<std::string>& argv) {
        return spawn(
            argv,
            {"PATH=/usr/bin:/bin", "DISPLAY=" + display_name, "SDL_AUDIODRIVER=dummy", "HOME=" + folder}, -1,
            "/dev/null", folder);
    }

    // The next top-level window mapped on the screen.
    Window mapped_window(int timeout_ms = 20000) {
        // XNextEvent blocks on an empty queue, so XPending guards it and the deadline holds.
        // Events other than MapNotify are dropped on the way, and 0 means that no window came in
        // time.
        const auto until = Clock::now() + std::chrono::milliseconds(timeout_ms);
        while (Clock::now() < until) {
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == MapNotify) return event.xmap.window;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return 0;
    }

    unsigned long pixel(Window window, int x, int y) {
        XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr) return 0;
        // The mask keeps the 24 colour bits and drops the padding above them, so black compares
        // equal to 0.
        const unsigned long value = XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
        return value;
    }

    std::vector<unsigned long> region(Window window, int x, int y, int width, int height) {
        // Values go in row by row, so two grabs of the same rectangle can be compared with ==.
        std::vector<unsigned long> values;
        XImage* image = XGetImage(display, window, x, y, width, height, AllPlanes, ZPixmap);
        if (image == nullptr) return values;
        for (int j = 0; j < height; ++j)
            for (int i = 0; i < width; ++i) values.push_back(XGetPixel(image, i, j) & 0xFFFFFF);
        XDestroyImage(image);
        return values;
    }

    // Polls the pixel until it is not black: the first frame is on the screen.
    bool wait_for_frame(Window window, int timeout_ms = 20000) {
        const auto until = Clock::now() + std::chrono::milliseconds(timeout_ms);
        while (Clock::now() < until) {
            // One pixel stands for the whole frame: 270 is the middle of the 540 lines. A program
            // that leaves this pixel black runs into the timeout, however much it draws elsewhere.
            if (pixel(window, 360, 270) != 0) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }
};

// The server starts at the first call, inside a benchmark, and not when the benchmarks are
// registered.
Rig& rig() {
    static Rig the_rig;  // one X server for every benchmark of the run
    return the_rig;
}

std::vector<std::string> window_program() { return {rig().build + "/filtresp-window"}; }

// The first field's cell, where a typed digit appears, as a rectangle of the window at
// scale 1 (9x16 cells, 400 lines drawn on 540): the glyph's rows only, above the
// underline cursor, whose blink must not count as the change.
struct CellRect {
    int x, y, width, height;
};
// Runs the script front end in the scratch folder and reads the cursor's place from its dump,
// counted from 1. If there is no such line, column 1 and row 1 stand, which is the top left cell.
CellRect typing_cell() {
    const std::string dir = rig().folder + "/dump";
    const std::string command = "cd '" + rig().folder + "' && '" + rig().build +
                                "/filtresp-script' --keys '' --dump-dir dump >/dev/null 2>&1";
    (void)std::system(command.c_str());
    std::ifstream dump(dir + "/final.txt");
    std::string line;
    int column = 1, row = 1;
    while (std::getline(dump, line))
        if (line.rfind("cursor ", 0) == 0) std::istringstream(line.substr(7)) >> column >> row;
    // Multiplying before dividing matters in integers, as 540 / 400 alone is 1. Column 20, row 5
    // gives x = 19 * 9 = 171 and y = 4 * 16 * 540 / 400 = 86; the height is 12 * 540 / 400 = 16.
    return {(column - 1) * 9, (row - 1) * 16 * 540 / 400, 9, 12 * 540 / 400};
}

void BM_start_to_first_frame(benchmark::State& state, bool bare) {
    Rig& r = rig();
    if (r.display == nullptr) {
        state.SkipWithError("no Xvfb");
        return;
    }
    const std::vector<std::string> argv =
        bare ? std::vector<std::string>{r.build + "/bench/bare_sdl_window"} : window_program();
    for (auto _ : state) {
        // The clock starts before the spawn, so loading the program and connecting to the server
        // count too.
        const auto start = Clock::now();
        const pid_t pid = r.start(argv);
        const Window window = r.mapped_window();
        if (window == 0 || !r.wait_for_frame(window)) {
            end(pid);
            state.SkipWithError("no frame");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        end(pid);
        // A round trip to the server before the next start. False keeps the queued events, and
        // mapped_window() skips those that are not MapNotify.
        XSync(r.display, False);
    }
}
BENCHMARK_CAPTURE(BM_start_to_first_frame, filtresp_window, false)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_start_to_first_frame, bare_sdl2_baseline, true)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

void BM_key_press_to_changed_frame(benchmark::State& state, bool bare) {
    Rig& r = rig();
    if (r.display == nullptr) {
        state.SkipWithError("no Xvfb");
        return;
    }
    const CellRect cell = typing_cell();
    std::vector<std::string> argv = window_program();
    // The bare program is told the same rectangle, so both runs watch equally many pixels in the
    // same place.
    if (bare)
        argv = {r.build + "/bench/bare_sdl_window", std::to_string(cell.x), std::to_string(cell.y),
                std::to_string(cell.width), std::to_string(cell.height)};
    const pid_t pid = r.start(argv);
    const Window window = r.mapped_window();
    if (window == 0 || !r.wait_for_frame(window)) {
        end(pid);
        state.SkipWithError("no frame");
        return;
    }
    // Anything still being drawn in the cell after the first frame would pass for the answer to
    // the first key.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // No window manager is started on this server to hand out the focus, and XTest keys go to the
    // window that has it.
    XSetInputFocus(r.display, window, RevertToParent, CurrentTime);
    const KeyCode one = XKeysymToKeycode(r.display, XK_1);
    const KeyCode backspace = XKeysymToKeycode(r.display, XK_BackSpace);
    bool typed = false;
    for (auto _ : state) {
        const auto before = r.region(window, cell.x, cell.y, cell.width, cell.height);
        // Digit and backspace take turns, so each press changes the same cell: the 1 appears, then
        // goes. Digits alone would move on to the cells beside it.
        const KeyCode key = typed ? backspace : one;
        typed = !typed;
        const auto start = Clock::now();
        XTestFakeKeyEvent(r.display, key, True, CurrentTime);
        XFlush(r.display);
        // There is no sleep between grabs, so the time is exact to about one round trip of
        // XGetImage.
        while (r.region(window, cell.x, cell.y, cell.width, cell.height) == before) {
            if (Clock::now() - start > std::chrono::seconds(5)) {
                state.SkipWithError("the frame never changed");
                break;
            }
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        // Without the release the server would hold the key down and could repeat it, changing the
        // cell during later rounds. The release and the pause come after the time is taken.
        XTestFakeKeyEvent(r.display, key, False, CurrentTime);
        XFlush(r.display);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    end(pid);
    XSync(r.display, False);
}
BENCHMARK_CAPTURE(BM_key_press_to_changed_frame, filtresp_window, false)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_key_press_to_changed_frame, bare_sdl2_baseline, true)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::run_benchmarks(argc, argv); }
