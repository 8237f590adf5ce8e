// One screen's worth of response evaluations, beside the trigonometry it cannot avoid.
#include <benchmark/benchmark.h>

#include "bench/common/run_benchmarks.h"
#include "bench/trig_baseline.h"
#include "program/response/response.h"

namespace {

// A tenth-order filter: every term of both sums is non-zero.
constexpr double A[11] = {0.05, 0.1, 0.15, 0.2, 0.25, 0.3, 0.25, 0.2, 0.15, 0.1, 0.05};
constexpr double B[11] = {1.0, -0.9, 0.8, -0.7, 0.6, -0.5, 0.4, -0.3, 0.2, -0.1, 0.05};

void BM_one_screen_of_400_evaluations(benchmark::State& state) {
    for (auto _ : state)
        for (int k = 1; k <= 400; ++k) benchmark::DoNotOptimize(mag_of(response(A, B, k)));
}
BENCHMARK(BM_one_screen_of_400_evaluations);

void BM_one_phase_screen_of_400_evaluations(benchmark::State& state) {
    for (auto _ : state)
        for (int k = 1; k <= 400; ++k) benchmark::DoNotOptimize(phase_of(response(A, B, k)));
}
BENCHMARK(BM_one_phase_screen_of_400_evaluations);

}  // namespace

int main(int argc, char** argv) { return bench::run_benchmarks(argc, argv); }
