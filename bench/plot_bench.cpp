// The two plot screens drawn into the framebuffer, beside the trigonometry of their
// 400 evaluations alone.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/common/run_benchmarks.h"
#include "bench/graphics_machine.h"
#include "bench/trig_baseline.h"
#include "platform/graphics.h"
#include "program/plot/plot.h"

namespace {

// A tenth-order filter whose curves cross the frame: every term non-zero.
constexpr double A[11] = {0.05, 0.1, 0.15, 0.2, 0.25, 0.3, 0.25, 0.2, 0.15, 0.1, 0.05};
constexpr double B[11] = {1.0, -0.9, 0.8, -0.7, 0.6, -0.5, 0.4, -0.3, 0.2, -0.1, 0.05};

// A 640x480 machine in graphics mode, as the program finds it after initgraph.
struct PlotRig : bench::GraphicsMachine {
    PlotRig() {
        maxx = getmaxx();
        maxy = getmaxy();
        frame = frame_of(maxx, maxy);
    }

    int maxx = 0;
    int maxy = 0;
    PlotFrame frame;
};

void BM_one_magnitude_screen(benchmark::State& state) {
    PlotRig rig;
    for (auto _ : state) {
        // The screen starts from the whole-screen viewport that graphics start leaves.
        setviewport(0, 0, rig.maxx, rig.maxy, 1);
        magnitude_screen(A, B, rig.frame);
        benchmark::DoNotOptimize(rig.framebuffer().pixels.data());
    }
}
BENCHMARK(BM_one_magnitude_screen);

void BM_one_phase_screen(benchmark::State& state) {
    PlotRig rig;
    magnitude_screen(A, B, rig.frame);
    for (auto _ : state) {
        phase_screen(A, B, rig.frame, rig.maxy);
        benchmark::DoNotOptimize(rig.framebuffer().pixels.data());
    }
}
BENCHMARK(BM_one_phase_screen);

}  // namespace

int main(int argc, char** argv) { return bench::run_benchmarks(argc, argv); }
