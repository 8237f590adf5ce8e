#!/usr/bin/env bash
# Whole-process timing, headless: start, type a filter, F10, both screens dumped as PNG,
# end; beside a program that only starts and ends the same front end. Each is run N
# times back to back (one run is below /usr/bin/time's 10 ms resolution); peak memory
# comes from /usr/bin/time on one run.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${RUNS:-200}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/EGAVGA.BGI" "$work/"
cd "$work"

# A run that fails ends the benchmark with its error: one that stops at once would
# otherwise count as a fast one.
failed() {  # command...
    echo "whole_process: failed: $*" >&2
    cat "$work/stderr" >&2
    exit 1
}
per_run_us() {  # command...: mean wall time of one run in microseconds
    local start end
    start=$(date +%s%N)
    for _ in $(seq "$runs"); do "$@" >/dev/null 2>"$work/stderr" || failed "$@"; done
    end=$(date +%s%N)
    echo $(( (end - start) / runs / 1000 ))
}
peak_kib() { /usr/bin/time -f '%M' -o time.out "$@" >/dev/null 2>"$work/stderr" || failed "$@"; cat time.out; }

program=("$build/filtresp-script" --keys "1 Down 1 Tab 1 F10 Enter Enter" --dump-dir d)
baseline=("$build/bench/frontend_only" --keys "" --dump-dir d)
# Each figure into a variable first: set -e ends the script on a failed assignment, not
# on a failed substitution inside echo's words.
prog_us=$(per_run_us "${program[@]}")
base_us=$(per_run_us "${baseline[@]}")
prog_kib=$(peak_kib "${program[@]}")
base_kib=$(peak_kib "${baseline[@]}")
echo "whole run (form, F10, both screens as PNG, end): ${prog_us} us, peak ${prog_kib} KiB"
echo "front end start and end only:                    ${base_us} us, peak ${base_kib} KiB"
awk -v p="$prog_us" -v b="$base_us" 'BEGIN { printf "ratio: %.2f\n", p / b }'

# A batch run: the same filter from a coefficient file to every file a batch writes by
# default: the two plots as PNG, both printouts as PCL, PDF and PNG, response.csv and
# the analysis files (summary.txt, three CSVs, plots.gp, report.html).
printf '1 1\n1\n' > comb.txt
batch=("$build/filtresp-script" --coefficients comb.txt --out out)
batch_us=$(per_run_us "${batch[@]}")
batch_kib=$(peak_kib "${batch[@]}")
echo "batch run (--coefficients, --out: 15 files):     ${batch_us} us, peak ${batch_kib} KiB"
awk -v p="$batch_us" -v b="$base_us" 'BEGIN { printf "ratio to the front end alone: %.2f\n", p / b }'
