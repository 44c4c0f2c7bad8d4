#!/usr/bin/env bash
# Runs fuzz targets side by side, each for a bounded time, from its corpus in the tree; fails on any
# crash, leak, sanitizer report or hang (an input that takes over 10 s), and prints how many inputs
# ran.
#   run.sh [-k] BIN_FOLDER SECONDS [NAME...]     (no NAME: every target in corpus/)
# A target's corpus, corpus/NAME, holds its seeds, written by hand, and in found/ the fewest
# inputs that reach every branch that its runs have reached. What a run finds new is kept in a
# scratch folder, not in the tree; with -k, a run that found nothing wrong merges it into found/.
# A failing input is kept in the current folder (crash-*, leak-*, timeout-*), to be replayed with:
# BIN/fuzz_NAME FILE
set -uo pipefail
keep=
if [[ ${1:-} == -k ]]; then
  keep=1
  shift
fi
if [[ $# -lt 2 ]]; then
  echo "usage: run.sh [-k] BIN_FOLDER SECONDS [NAME...]" >&2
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
((failed == 0)) && [[ -n $keep ]] || exit "$failed"
# found/ anew: the seeds come first, so that it holds only what reaches a branch they do not; a
# branch counts once, however often an input takes it.
for name in "${names[@]}"; do
  corpus=$here/corpus/$name
  merged=$scratch/$name.merged
  mkdir -p "$merged"
  find "$corpus" -maxdepth 1 -type f -exec cp {} "$merged" \;
  mkdir -p "$corpus/found"
  if ! "$bin/fuzz_$name" -set_cover_merge=1 -use_counters=0 "$merged" "$corpus/found" \
    "$scratch/$name" >"$scratch/$name.merge.log" 2>&1; then
    echo "fuzz_$name: the merge failed" >&2
    tail -n 20 "$scratch/$name.merge.log" >&2
    exit 1
  fi
  find "$corpus" -maxdepth 1 -type f -printf '%f\0' | (cd "$merged" && xargs -0 rm -f)
  rm -rf "$corpus/found"
  mv "$merged" "$corpus/found"
  echo "fuzz_$name: $(find "$corpus/found" -type f | wc -l) inputs kept in corpus/$name/found"
done
