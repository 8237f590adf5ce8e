/*
 * Runs the selected benchmarks through a console reporter that remembers errors, and turns that
 * memory into the exit status.
 */
#include "bench/common/run_benchmarks.h"

#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace bench {

namespace {

// Google Benchmark's console table, noting any run that ended in an error.
class FailureWatch : public benchmark::ConsoleReporter {
public:
    // Colour only when standard output is a terminal, so redirected tables carry no escape codes.
    FailureWatch() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        // The flag is never cleared, so a failure in an early batch outlasts later good ones.
        for (const Run& run : runs)
            if (run.error_occurred) failed_ = true;
        ConsoleReporter::ReportRuns(runs);
    }

    bool failed() const { return failed_; }

private:
    bool failed_ = false;
};

}  // namespace

int run_benchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    FailureWatch watch;
    benchmark::RunSpecifiedBenchmarks(&watch);
    benchmark::Shutdown();
    if (watch.failed()) std::fprintf(stderr, "%s: a benchmark failed (ERROR OCCURRED above)\n", argv[0]);
    return watch.failed() ? 1 : 0;
}

}  // namespace bench
