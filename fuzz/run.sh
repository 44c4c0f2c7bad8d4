#!/usr/bin/env bash
# Runs fuzz targets side by side, each for a bounded time, from its seed corpus in the tree; fails
# on any crash, leak, sanitizer report or hang (an input that takes over 10 s), and prints how many
# inputs ran.
#   run.sh BIN_FOLDER SECONDS [NAME...]     (no NAME: every target in corpus/)
# What a run finds new is kept in a scratch folder, not in the tree; a failing input is kept in
# the current folder (crash-*, leak-*, timeout-*), to be replayed with: BIN/fuzz_NAME FILE
set -uo pipefail
if [[ $# -lt 2 ]]; then
  echo "usage: run.sh BIN_FOLDER SECONDS [NAME...]" >&2
  exit 2
fi
bin=$1
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
names=("$@")
if ((${#names[@]} == 0)); then
  for dir in "$here"/corpus/*/; do names+=("$(basename "$dir")"); done
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# One target: its log and exit code land in the scratch folder.
fuzz() {  # NAME
  mkdir -p "$scratch/$1"
  "$bin/fuzz_$1" "$scratch/$1" "$here/corpus/$1" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 >"$scratch/$1.log" 2>&1
  echo $? >"$scratch/$1.code"
}
# The targets run side by side.
for name in "${names[@]}"; do fuzz "$name" & done
wait
failed=0
total=0
for name in "${names[@]}"; do
  log=$scratch/$name.log
  code=$(<"$scratch/$name.code")
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  total=$((total + ${runs:-0}))
  if ((code != 0)) || grep -qE "ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:" "$log"; then
    echo "fuzz_$name: FAILED (exit $code) after ${runs:-?} inputs"
    grep -E -A 30 "ERROR:|runtime error:" "$log" | head -n 60
    failed=1
  else
    echo "fuzz_$name: ${runs:-0} inputs in $seconds s, nothing found"
  fi
done
echo "fuzzing: $total inputs in all"
exit "$failed"
