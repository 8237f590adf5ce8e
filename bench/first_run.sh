#!/usr/bin/env bash
# What a new user's first `make run` costs, beside what it cost when it installed and
# built everything:
#   packages and megabytes apt-get would fetch and unpack on a fresh Debian 12 (a dpkg
#   status of only the essential and required packages and what they depend on, taken
#   from this machine, so nothing is installed or changed), and
#   seconds from `git clone` of this tree to the form drawn in tmux, with 2 cores and
#   with all of them (the packages already installed: fetching them is the network's time).
#   bench/first_run.sh [--no-baseline | --packages-only]
#   (--no-baseline skips the slow whole builds, --packages-only every build)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
baseline=yes
builds=yes
[ "${1:-}" = "--no-baseline" ] && baseline=no
[ "${1:-}" = "--packages-only" ] && builds=no
work=$(mktemp -d)
socket="filtresp-first-run-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

# A fresh Debian 12's dpkg status: the essential and required packages installed here and
# the closure of their dependencies (about 90 packages, as in Debian's own 12 image).
python3 - /var/lib/dpkg/status > "$work/status" <<'EOF'
import re, sys
stanzas = [s for s in open(sys.argv[1]).read().split('\n\n') if 'install ok installed' in s]
by_name = {re.search(r'^Package: (\S+)', s, re.M).group(1): s for s in stanzas}
provided = {}
for name, s in by_name.items():
    m = re.search(r'^Provides: (.*)$', s, re.M)
    for p in (m.group(1).split(',') if m else []):
        provided.setdefault(p.split()[0], name)
todo = [n for n, s in by_name.items() if re.search(r'^(Essential: yes|Priority: required)', s, re.M)]
fresh = set()
while todo:
    name = todo.pop()
    if name in fresh:
        continue
    fresh.add(name)
    for field in ('Depends', 'Pre-Depends'):
        m = re.search(r'^%s: (.*)$' % field, by_name[name], re.M)
        for alternatives in (m.group(1).split(',') if m else []):
            for a in alternatives.split('|'):
                d = a.split()[0].split(':')[0]
                if d in by_name or d in provided:
                    todo.append(d if d in by_name else provided[d])
                    break
sys.stdout.write('\n\n'.join(by_name[n] for n in sorted(fresh)) + '\n')
EOF
mkdir -p "$work/archives/partial"

packages_of() { sed -e 's/#.*//' "$@"; }
# apt-get install on the fresh machine: packages, MB fetched, MB unpacked.
footprint() {
    local options=$1; shift
    # shellcheck disable=SC2086
    apt-get -o Dir::State::status="$work/status" -o Dir::Cache::archives="$work/archives" \
        $options --print-uris -qq install "$@" > "$work/uris"
    local names
    names=$(awk '{ sub(/_.*/, "", $2); print $2 }' "$work/uris")
    local unpacked_kb
    # shellcheck disable=SC2086
    unpacked_kb=$(apt-cache show --no-all-versions $names 2>/dev/null |
        awk '/^Installed-Size:/ { s += $2 } END { print s }')
    awk -v kb="$unpacked_kb" '{ s += $3; n++ }
        END { printf "%d packages, %.0f MB fetched, %.0f MB unpacked\n", n, s / 1e6, kb / 1024 }' "$work/uris"
}

echo "== packages on a fresh Debian 12 ($(grep -c '^Package:' "$work/status") installed)"
run_list=$(sed -e '/run-window/d' -e 's/#.*//' "$repo/packages-run.txt")
window_list=$(sed -n -e 's/#.*run-window.*//p' "$repo/packages-run.txt")
# shellcheck disable=SC2086
echo "make run:                $(footprint --no-install-recommends $run_list)"
# shellcheck disable=SC2086
echo "make run-window:         $(footprint --no-install-recommends $run_list $window_list)"
# shellcheck disable=SC2086
echo "baseline, both lists:    $(footprint "" $(packages_of "$repo/packages-run.txt" "$repo/packages.txt"))"

# Seconds from the clone to the form drawn: `make run` in tmux (the baseline: everything
# built first, as make run did before it built only what it runs).
to_form() {
    local cores=$1 command=$2
    rm -rf "$work/clone"
    local start end
    start=$(date +%s.%N)
    git clone -q "$repo" "$work/clone"
    tmux -L "$socket" new-session -d -x 80 -y 25 -c "$work/clone" "$command JOBS=$cores 2> build.log; sleep 600"
    until tmux -L "$socket" capture-pane -p | grep -q 'FILTER COEFFICIENTS'; do
        if ! tmux -L "$socket" has-session 2> /dev/null ||
            grep -qs 'Error' "$work/clone/build.log"; then
            cat "$work/clone/build.log" >&2
            return 1
        fi
        sleep 0.05
    done
    end=$(date +%s.%N)
    tmux -L "$socket" kill-server
    echo "$start $end" | awk '{ printf "%.0f s", $2 - $1 }'
}

[ "$builds" = yes ] || exit 0
echo "== a fresh clone to the form ($(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg))"
for cores in 2 "$(nproc)"; do
    line="$cores cores: make run $(to_form "$cores" "make run")"
    [ "$baseline" = yes ] && line="$line; baseline, everything built first $(to_form "$cores" "make build run")"
    line="$line (load $(cut -d' ' -f1 /proc/loadavg))"
    echo "$line"
done
