#!/usr/bin/env bash
# The batch run with the analysis (without --plots) beside scipy computing the same
# (freqz on the dense grid, group_delay, tf2zpk, lfilter for impulse and step) and
# writing the same CSVs, as whole processes; then the computing and writing alone,
# inside each process; then --plots beside gnuplot drawing the same plots.gp alone.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
runs=${RUNS:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/EGAVGA.BGI" "$work/"
cd "$work"

per_run_us() {  # command...: mean wall time of one run in microseconds
    local start end
    start=$(date +%s%N)
    for _ in $(seq "$runs"); do "$@" >/dev/null 2>&1; done
    end=$(date +%s%N)
    echo $(( (end - start) / runs / 1000 ))
}

# A 10th-order elliptic low-pass as the form holds it (ten characters a field).
printf '0.0051049 -0.0122048 0.0274208 -0.0331711 0.0430396 -0.0386755 0.0430396 -0.0331711 0.0274208 -0.0122048 0.0051049\n1 -6.314262 20.050425 -40.972536 59.067997 -62.38202 48.740911 -27.795091 11.086874 -2.8035966 0.3442880\n' > elliptic.txt
mkdir -p scipy
for points in 1024 65536; do
    ours=("$build/filtresp-script" --coefficients elliptic.txt --out out --quiet --points "$points")
    theirs=(/usr/bin/python3 "$here/analysis_scipy.py" elliptic.txt scipy "$points" 64)
    ours_us=$(per_run_us "${ours[@]}")
    theirs_us=$(per_run_us "${theirs[@]}")
    echo "batch run with the analysis, $points points (all 14 files): ${ours_us} us"
    echo "python3 + scipy, the same numbers and 3 CSVs:           ${theirs_us} us"
    awk -v p="$ours_us" -v b="$theirs_us" 'BEGIN { printf "ratio (scipy / ours): %.1f\n", b / p }'
    inner=$(/usr/bin/python3 "$here/analysis_scipy.py" elliptic.txt scipy "$points" 64 --repeat 20)
    echo "scipy inside its process, computing and writing:        ${inner} us"
done
"$build/bench/analysis_bench" --benchmark_filter=BM_analysis_files --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true 2>/dev/null | grep -E "median" || true

if command -v gnuplot >/dev/null; then
    plots=("$build/filtresp-script" --coefficients elliptic.txt --out plots --quiet --plots)
    "${plots[@]}" >/dev/null
    plots_us=$(per_run_us "${plots[@]}")
    alone_us=$(per_run_us sh -c 'cd plots && gnuplot plots.gp')
    echo "batch run with --plots:         ${plots_us} us"
    echo "gnuplot plots.gp alone:         ${alone_us} us"
    awk -v p="$plots_us" -v b="$alone_us" 'BEGIN { printf "ratio: %.2f\n", p / b }'
fi
