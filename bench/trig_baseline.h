#pragma once
// What one plot screen's trigonometry costs on its own: the angles of 400 columns by 10
// terms, as the screen evaluates them.
#include <benchmark/benchmark.h>

#include <cmath>

namespace bench {

// One cos and one sin per angle for the numerator and again for the denominator:
// 16,000 calls, the count a direct evaluation makes. The barrier on theta keeps the
// compiler from pairing a cos and a sin of the same angle into one sincos.
inline void sixteen_thousand_sin_cos() {
    for (int k = 1; k <= 400; ++k) {
        const double v = k / 400.0;
        for (int l = 1; l <= 10; ++l) {
            for (int polynomial = 0; polynomial < 2; ++polynomial) {
                double theta = (v * 3.1415926) * l;
                benchmark::DoNotOptimize(std::cos(theta));
                benchmark::DoNotOptimize(theta);
                benchmark::DoNotOptimize(std::sin(theta));
            }
        }
    }
}

// One sincos per angle, shared by numerator and denominator: 4,000 calls.
inline void four_thousand_sincos() {
    for (int k = 1; k <= 400; ++k) {
        const double v = k / 400.0;
        for (int l = 1; l <= 10; ++l) {
            double s = 0.0;
            double c = 0.0;
            ::sincos((v * 3.1415926) * l, &s, &c);
            benchmark::DoNotOptimize(s);
            benchmark::DoNotOptimize(c);
        }
    }
}

// The baselines, registered in every benchmark program that includes this header, so
// each screen's figure stands beside them from the same run.
inline void BM_baseline_16000_sin_cos(benchmark::State& state) {
    for (auto _ : state) sixteen_thousand_sin_cos();
}
BENCHMARK(BM_baseline_16000_sin_cos);

inline void BM_baseline_4000_sincos(benchmark::State& state) {
    for (auto _ : state) four_thousand_sincos();
}
BENCHMARK(BM_baseline_4000_sincos);

}  // namespace bench
