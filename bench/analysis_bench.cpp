// The analysis of a 10th-order elliptic low-pass: the whole report (grid, roots, impulse
// and step, summary) and its three CSVs, beside the grid's sums alone in plain doubles,
// which is what the double-double arithmetic costs over them.
#include <benchmark/benchmark.h>

#include <complex>
#include <vector>

#include "analysis/report_files.h"

namespace {

const analysis::Filter elliptic{{0.0051049, -0.0122048, 0.0274208, -0.0331711, 0.0430396, -0.0386755,
                                 0.0430396, -0.0331711, 0.0274208, -0.0122048, 0.0051049},
                                {1, -6.314262, 20.050425, -40.972536, 59.067997, -62.38202, 48.740911,
                                 -27.795091, 11.086874, -2.8035966, 0.3442880}};

void BM_analysis_files(benchmark::State& state) {
    analysis::Options options;
    options.points = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const analysis::Report report = analysis::make_report(elliptic, options);
        std::string files = analysis::summary_txt(report) + analysis::analysis_csv(report) +
                            analysis::poles_zeros_csv(report) + analysis::impulse_csv(report);
        benchmark::DoNotOptimize(files);
    }
}
BENCHMARK(BM_analysis_files)->Arg(1024)->Arg(65536)->Unit(benchmark::kMicrosecond);

// The baseline: H on the same grid by Horner's rule in std::complex<double>.
void BM_double_sums_baseline(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::vector<std::complex<double>> h(static_cast<std::size_t>(points));
        for (int k = 0; k < points; ++k) {
            const std::complex<double> z = std::polar(1.0, -M_PI * k / (points - 1));
            std::complex<double> n, d;
            for (std::size_t i = elliptic.numerator.size(); i-- > 0;) n = n * z + elliptic.numerator[i];
            for (std::size_t i = elliptic.denominator.size(); i-- > 0;) d = d * z + elliptic.denominator[i];
            h[static_cast<std::size_t>(k)] = n / d;
        }
        benchmark::DoNotOptimize(h.data());
    }
}
BENCHMARK(BM_double_sums_baseline)->Arg(1024)->Arg(65536)->Unit(benchmark::kMicrosecond);

// Only the grid's response, to see where the report's time goes.
void BM_analysis_grid(benchmark::State& state) {
    for (auto _ : state) {
        auto grid = analysis::frequency_response(elliptic, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(grid.data());
    }
}
BENCHMARK(BM_analysis_grid)->Arg(1024)->Arg(65536)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
