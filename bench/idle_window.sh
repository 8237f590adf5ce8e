#!/usr/bin/env bash
# CPU the window front end uses while the program waits for a key, on the form (the
# cursor blinks) beside a bare SDL2 program blinking a cursor-sized rectangle at the same
# rate, and on a plot (nothing moves) beside the bare program only waiting for events, in
# the same X server, and a process that only sleeps; then the peak memory of the window
# front end beside the bare SDL2 program's. Xvfb of its own. The wake-ups on the form
# are also counted per blink change, and beside the bare program's as a ratio.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
seconds=${SECONDS_IDLE:-10}
work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do { kill -9 "$p" && wait "$p"; } 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
cp "$build/EGAVGA.BGI" "$work/"

exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
pids+=($!)
read -r -t 10 -u "$fd" number
export DISPLAY=":$number"

window_of() {  # pid: the id of its mapped window, waiting for it
    for _ in $(seq 200); do
        id=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -1) && [ -n "$id" ] && { echo "$id"; return; }
        sleep 0.05
    done
    echo "no window for $1" >&2; exit 1
}
# Every thread's (SDL's audio thread, the signal watch): time on a CPU in nanoseconds,
# and the times a thread woke from a wait; the main thread's wake-ups apart.
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{sum += $1} END {print sum}'; }
wakeups() { cat /proc/"$1"/task/*/status | awk '/^voluntary_ctxt_switches/ {sum += $2} END {print sum}'; }
main_wakeups() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$1/task/$1/status"; }
peak_kib() { awk '/^VmHWM/ {print $2}' "/proc/$1/status"; }
# The cursor changes every 8 frames of a 60 Hz monitor, the blinking characters at
# every second of those changes: 7.5 changes a second on the form.
blink_changes=7.5
last_rate=0
idle() {  # label pid [blinks]: its share of a core while nothing happens, and its wake-ups
    local p0 w0 m0 t0 p1 w1 m1 t1
    p0=$(cpu_ns "$2"); w0=$(wakeups "$2"); m0=$(main_wakeups "$2"); t0=$(date +%s%N)
    sleep "$seconds"
    p1=$(cpu_ns "$2"); w1=$(wakeups "$2"); m1=$(main_wakeups "$2"); t1=$(date +%s%N)
    last_rate=$(awk -v w=$((w1 - w0)) -v ns=$((t1 - t0)) 'BEGIN { printf "%.2f", w / (ns / 1e9) }')
    awk -v l="$1" -v p=$((p1 - p0)) -v w=$((w1 - w0)) -v m=$((m1 - m0)) -v ns=$((t1 - t0)) \
        -v blinks="${3:-}" -v changes="$blink_changes" 'BEGIN {
        s = ns / 1e9
        printf "%-36s %.4f%% of a core, %.1f wake-ups a second (main thread %.1f, others %.1f)",
            l ":", 100 * p / ns, w / s, m / s, (w - m) / s
        if (blinks != "") printf ", %.2f a blink change", w / s / changes
        printf "\n" }'
}

# SDL's default audio driver as a user has it (unset: SDL picks), then the dummy one the
# tests use.
declare -A form_rate
for driver in default dummy; do
    if [ "$driver" = default ]; then
        (cd "$work" && unset SDL_AUDIODRIVER && exec "$build/filtresp-window") &
    else
        (cd "$work" && SDL_AUDIODRIVER=dummy exec "$build/filtresp-window") &
    fi
    program=$!; pids+=($program)
    window=$(window_of "$program")
    # The audio device, opened at the start to know whether there is one, closes after
    # 5 s of silence: the idle state is the one after that.
    sleep 6
    idle "filtresp-window, form, $driver audio" "$program" blinks
    form_rate[$driver]=$last_rate
    xdotool windowfocus --sync "$window" key --delay 30 1 Tab 1 F10
    sleep 1
    idle "filtresp-window, plot, $driver audio" "$program"
    [ "$driver" = default ] && program_peak=$(peak_kib "$program")
    kill "$program"
done

"$build/bench/bare_sdl_window" --blink &
blinking=$!; pids+=($blinking)
window_of "$blinking" >/dev/null
sleep 1
idle "bare SDL2 program, blinking" "$blinking" blinks
bare_rate=$last_rate
kill "$blinking"

"$build/bench/bare_sdl_window" &
bare=$!; pids+=($bare)
window_of "$bare" >/dev/null
sleep 1
idle "bare SDL2 program, waiting" "$bare"
bare_peak=$(peak_kib "$bare")

sleep 600 & sleeper=$!; pids+=($sleeper)
idle "a sleeping process" "$sleeper"

for driver in default dummy; do
    awk -v d="$driver" -v p="${form_rate[$driver]}" -v b="$bare_rate" 'BEGIN {
        printf "wake-ups on the form, %s audio, to the bare program blinking: ratio %.2f\n", d, p / b }'
done
echo "peak memory: filtresp-window ${program_peak} KiB, bare SDL2 program ${bare_peak} KiB"
awk -v p="$program_peak" -v b="$bare_peak" 'BEGIN { printf "ratio: %.2f\n", p / b }'
