#!/usr/bin/env bash
# Runs every harness in BUILD/fuzz for SECONDS each, from the seed corpus in the tree;
# what a run finds new goes to BUILD/fuzz-corpus, never into the tree. Any crash, leak
# or timeout fails the whole run (exit 1) and leaves the input in BUILD/fuzz-findings.
#   fuzz/run.sh BUILD SECONDS [NAME...]
set -uo pipefail
build=${1:?build folder}
seconds=${2:?seconds for each harness}
shift 2
here=$(cd "$(dirname "$0")" && pwd)
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for corpus in "$here"/corpus/*/; do names+=("$(basename "$corpus")"); done
fi
mkdir -p "$build/fuzz-findings"
failed=()
for name in "${names[@]}"; do
  fuzzer="$build/fuzz/fuzz_$name"
  if [ ! -x "$fuzzer" ]; then
    echo "fuzz: no harness $fuzzer" >&2
    failed+=("$name")
    continue
  fi
  work="$build/fuzz-corpus/$name"
  mkdir -p "$work"
  log="$build/fuzz-findings/$name.log"
  # -timeout: one input taking this long is a hang; -rss_limit_mb: a leak or a huge
  # allocation. The test front end's PNG reader writes its input to a file of its own.
  if "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/fuzz-findings/$name-" "$work" "$here/corpus/$name" > "$log" 2>&1; then
    echo "fuzz: $name: $(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}') runs, no fault"
  else
    echo "fuzz: $name FAILED; see $log" >&2
    tail -n 30 "$log" >&2
    failed+=("$name")
  fi
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: faults in: ${failed[*]}" >&2
  exit 1
fi
