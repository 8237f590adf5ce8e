#!/usr/bin/env bash
# Wake-ups and CPU of the terminal front end while it waits for a key, on the form and
# on the magnitude plot (symbol art: tmux passes no images), in tmux, beside a bare
# ncursesw program blocked in getch. Wake-ups are voluntary context switches of all
# the process's threads over the measured seconds.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
seconds=${SECONDS_IDLE:-10}
work=$(mktemp -d)
socket="filtresp-idle-$$"
tmux_() { env -i PATH=/usr/bin:/bin LANG=C.UTF-8 tmux -L "$socket" -f /dev/null "$@"; }
cleanup() { tmux_ kill-server 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
cp "$build/EGAVGA.BGI" "$work/"

wait_for() {  # window text: until the pane shows text
    for _ in $(seq 200); do
        tmux_ capture-pane -p -t "$1" | grep -q "$2" && return 0
        sleep 0.05
    done
    echo "idle_terminal: $1 never showed '$2'" >&2
    exit 1
}
pid_in() {  # window: the program the pane's shell started
    local shell pid
    shell=$(tmux_ display-message -p -t "$1" '#{pane_pid}')
    pid=$(cat "/proc/$shell/task/$shell/children" 2>/dev/null | awk '{print $1}')
    echo "${pid:-$shell}"
}
cpu_ns() { awk '{print $1}' "/proc/$1/schedstat"; }  # time on a CPU, nanoseconds
wakeups() { cat /proc/"$1"/task/*/status | awk '/^voluntary_ctxt_switches/ {n += $2} END {print n}'; }
measure() {  # label pid
    local p0 w0 t0 p1 w1 t1
    p0=$(cpu_ns "$2"); w0=$(wakeups "$2"); t0=$(date +%s%N)
    sleep "$seconds"
    p1=$(cpu_ns "$2"); w1=$(wakeups "$2"); t1=$(date +%s%N)
    awk -v l="$1" -v p=$((p1 - p0)) -v w=$((w1 - w0)) -v ns=$((t1 - t0)) 'BEGIN {
        printf "%-34s %.4f%% of a core over %.1f s, %.1f wake-ups a second\n", l ":", 100 * p / ns, ns / 1e9, w / (ns / 1e9)
    }'
}

run='env -i PATH=/usr/bin:/bin TERM=tmux-256color LANG=C.UTF-8'
tmux_ new-session -d -s idle -x 80 -y 25 "cd '$work' && $run '$build/filtresp'"
tmux_ new-window -d -t idle -n bare "$run '$build/bench/bare_curses'"
wait_for idle:0 "FILTER COEFFICIENTS"
wait_for idle:bare "BARE CURSES READY"
program=$(pid_in idle:0)
measure "a bare ncursesw program in getch" "$(pid_in idle:bare)"
measure "filtresp waiting on the form" "$program"
tmux_ send-keys -t idle:0 1 Tab 1 F10
wait_for idle:0 "[▀▄▌▐▖▗▘▝▚▞█]"
# The plot's first poll waits its 50 ms once before the waits without a time limit.
sleep 1
measure "filtresp waiting on a plot" "$program"
