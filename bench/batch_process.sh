#!/usr/bin/env bash
# A batch run (--coefficients FILE --out DIR, every file it writes by default: the two
# plots, both printouts as PCL, PDF and PNG, response.csv and the analysis files)
# beside scipy's freqz with matplotlib writing the two plots as PNG, and beside gnuplot
# given the points (response.csv) drawing the same two PNGs. The three run interleaved,
# one after the other, each figure the median of its runs.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
runs=${RUNS:-21}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/EGAVGA.BGI" "$work/"
cd "$work"

# A 10th-order elliptic low-pass as the form holds it (ten characters a field).
printf '0.0051049 -0.0122048 0.0274208 -0.0331711 0.0430396 -0.0386755 0.0430396 -0.0331711 0.0274208 -0.0122048 0.0051049\n1 -6.314262 20.050425 -40.972536 59.067997 -62.38202 48.740911 -27.795091 11.086874 -2.8035966 0.3442880\n' > elliptic.txt
ours=("$build/filtresp-script" --coefficients elliptic.txt --out out)
"${ours[@]}" >/dev/null
cat > points.gp <<'GP'
set terminal png size 640,350
set datafile separator ","
set output "gnuplot/magnitude.png"
plot "out/response.csv" using 2:3 every ::1 with lines notitle
set output "gnuplot/phase.png"
plot "out/response.csv" using 2:5 every ::1 with lines notitle
GP
mkdir -p scipy gnuplot

# Read from bash's own clock, with no process or subshell around the run: a date on
# each side would add its own start to every figure, a millisecond here.
once_us() {  # command...: the wall time of one run in microseconds; a failed run ends the benchmark
    local start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    local end=$EPOCHREALTIME
    echo $(( ${end//[.,]/} - ${start//[.,]/} ))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Where the limit is: the same run into a folder in memory (no disk flushes), the front
# end starting and ending alone, and a process that does nothing.
shm=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$work" "$shm"' EXIT
in_memory=("$build/filtresp-script" --coefficients elliptic.txt --out "$shm/out")
printf 'int main(void) { return 0; }\n' > nothing.c
cc -O2 -o nothing nothing.c

# The scripted run: a filter typed, both plots dumped as PNG (and every screen as text).
scripted=("$build/filtresp-script" --keys "1 Down 1 Tab 1 F10 Enter Enter" --dump-dir dumps)

: > ours.us; : > scipy.us; : > gnuplot.us; : > memory.us; : > alone.us; : > nothing.us; : > scripted.us
for i in $(seq "$runs"); do
    once_us "${ours[@]}" >> ours.us
    once_us "${scripted[@]}" >> scripted.us
    once_us "${in_memory[@]}" >> memory.us
    once_us "$build/bench/frontend_only" --keys "" --dump-dir d >> alone.us
    once_us ./nothing >> nothing.us
    once_us gnuplot points.gp >> gnuplot.us
    # scipy takes a second a run: a third as many.
    if (( i % 3 == 1 )); then once_us /usr/bin/python3 "$here/batch_scipy.py" elliptic.txt scipy >> scipy.us; fi
done
ours_us=$(median < ours.us)
scipy_us=$(median < scipy.us)
gnuplot_us=$(median < gnuplot.us)
echo "batch run, every file it writes by default ($(ls out | wc -l) files): ${ours_us} us"
echo "scipy freqz + matplotlib, two PNGs:                      ${scipy_us} us"
echo "gnuplot given the points, two PNGs:                      ${gnuplot_us} us"
scripted_us=$(median < scripted.us)
echo "scripted run, two plot PNGs (--keys, --dump-dir):         ${scripted_us} us"
echo "the batch run into a folder in memory (no disk flushes):  $(median < memory.us) us"
alone_us=$(median < alone.us)
nothing_us=$(median < nothing.us)
echo "the script front end starting and ending alone:           ${alone_us} us"
echo "a C program that does nothing:                            ${nothing_us} us"
awk -v p="$ours_us" -v s="$scipy_us" -v g="$gnuplot_us" -v t="$scripted_us" -v a="$alone_us" -v n="$nothing_us" 'BEGIN {
    printf "ratio scipy / batch: %.0f (goal 200)\nratio gnuplot / batch: %.1f (goal 5)\n", s / p, g / p
    printf "ratio scipy / scripted run: %.0f (goal 200)\nratio gnuplot / scripted run: %.1f\n", s / t, g / t
    printf "ratio front end alone / doing nothing: %.2f\n", a / n
    printf "ratio batch / doing nothing: %.1f, scripted run / doing nothing: %.1f\n", p / n, t / n }'
