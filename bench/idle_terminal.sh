#!/usr/bin/env bash
# CPU the terminal front end uses while the form waits for a key, in tmux, beside a
# process that only sleeps. Figures as a share of one core over the measured seconds.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
seconds=${SECONDS_IDLE:-10}
work=$(mktemp -d)
socket="filtresp-idle-$$"
tmux_() { env -i PATH=/usr/bin:/bin LANG=C.UTF-8 tmux -L "$socket" -f /dev/null "$@"; }
cleanup() { tmux_ kill-server 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
cp "$build/EGAVGA.BGI" "$work/"

tmux_ new-session -d -s idle -x 80 -y 25 \
    "cd '$work' && env -i PATH=/usr/bin:/bin TERM=tmux-256color LANG=C.UTF-8 '$build/filtresp'"
for _ in $(seq 100); do
    tmux_ capture-pane -p -t idle | grep -q "FILTER COEFFICIENTS" && break
    sleep 0.05
done
shell=$(tmux_ display-message -p -t idle '#{pane_pid}')
pid=$(cat "/proc/$shell/task/$shell/children" 2>/dev/null | awk '{print $1}')
[ -n "$pid" ] || pid=$shell
sleep 600 & sleeper=$!

cpu_ns() { awk '{print $1}' "/proc/$1/schedstat"; }  # time on a CPU, nanoseconds
wakeups() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$1/status"; }
p0=$(cpu_ns "$pid"); w0=$(wakeups "$pid"); s0=$(cpu_ns "$sleeper"); t0=$(date +%s%N)
sleep "$seconds"
p1=$(cpu_ns "$pid"); w1=$(wakeups "$pid"); s1=$(cpu_ns "$sleeper"); t1=$(date +%s%N)
kill "$sleeper"
awk -v p=$((p1 - p0)) -v w=$((w1 - w0)) -v s=$((s1 - s0)) -v ns=$((t1 - t0)) 'BEGIN {
    printf "idle on the form: %.4f%% of a core over %.1f s, %.0f wake-ups a second\n", 100 * p / ns, ns / 1e9, w / (ns / 1e9)
    printf "a sleeping process: %.4f%% of a core\n", 100 * s / ns
}'
