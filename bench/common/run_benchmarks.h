#pragma once
// Every benchmark program's main runs its benchmarks through this, so that a benchmark
// that could not do its work (SkipWithError: no X server, a refused job, a frame that
// never came) fails the program: a broken run must never read as a fast one.

namespace bench {

// Runs the benchmarks the command line selects; 1 when one of them failed or an argument
// is unknown, else 0.
int run_benchmarks(int argc, char** argv);

}  // namespace bench
