#!/usr/bin/env bash
# Every benchmark, then the whole-process timings. Figures are only meaningful beside
# the baselines printed in the same run.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
for program in "$build"/bench/*_bench; do
    echo "== $(basename "$program")"
    "$program" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
done
for script in "$here"/*_process.sh "$here"/idle_*.sh; do
    [ -x "$script" ] || continue
    echo "== $(basename "$script")"
    "$script" "$build"
done
