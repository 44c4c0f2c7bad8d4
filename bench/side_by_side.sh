#!/usr/bin/env bash
# The suite run again and again beside a second copy of itself, to find the tests that fail by
# chance: a plain build and a sanitizer build of this tree (each built once), each running the
# README's test command RUNS times in a row, the two copies at the same time; the copy that is done
# first runs on until the other is, so that no run goes without the other copy beside it. It prints
# every run and every failure with its copy, run and test, and ends with 0 only when no run of
# either copy failed.
#
#   bench/side_by_side.sh [-r RUNS] [-j JOBS] [-L] [-d FOLDER]
#     -r RUNS    runs of each copy (default 5)
#     -j JOBS    ctest's jobs in each copy (default every processor it may use, as nproc says)
#     -L         without the kernel tests (ctest -LE kernel)
#     -d FOLDER  build in FOLDER/plain and FOLDER/sanitize and keep them, so that a second call
#                rebuilds only what changed (default a temporary folder, removed at the end)
#
# Both copies keep to a processor set it is started in: taskset -c 2-14 bench/side_by_side.sh -j13
# Each run's ctest output is kept in a folder named at the end when a run failed. The end-to-end
# cases are read from the tree as they run: run it on a checkout that nobody changes meanwhile.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=5
jobs=$(nproc)
select=()
folder=""
while getopts "r:j:Ld:" option; do
  case $option in
    r) runs=$OPTARG ;;
    j) jobs=$OPTARG ;;
    L) select=(-LE kernel) ;;
    d) folder=$OPTARG ;;
    *) exit 2 ;;
  esac
done
if ((OPTIND <= $#)) || ! [[ $runs =~ ^[1-9][0-9]*$ && $jobs =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: side_by_side.sh [-r RUNS] [-j JOBS] [-L] [-d FOLDER]" >&2
  exit 2
fi
logs=$(mktemp -d)
if [[ -z $folder ]]; then
  folder=$(mktemp -d)
  trap 'rm -rf "$folder"' EXIT
fi
copies=(plain sanitize)
# The sanitizer build is clang's, as in .ci/run.
declare -A flags=([plain]="" [sanitize]="-DQX_SANITIZE=ON -DCMAKE_CXX_COMPILER=clang++")

for copy in "${copies[@]}"; do
  # shellcheck disable=SC2086 # the flags are words
  if ! { cmake -S "$root" -B "$folder/$copy" -DQX_WERROR=ON ${flags[$copy]} &&
    cmake --build "$folder/$copy" -j"$jobs"; } >"$logs/build-$copy.log" 2>&1; then
    tail -n 30 "$logs/build-$copy.log" >&2
    echo "side_by_side: the $copy build failed (log: $logs/build-$copy.log)" >&2
    exit 1
  fi
done

echo "$(nproc) processors, $jobs jobs in each copy, $runs runs of each, ctest ${select[*]:-(all tests)}"
# run COPY OTHER: its runs one after another, each run's output in $logs/COPY-N.log, until it has
# run RUNS times and OTHER has too.
run() {
  local n=0
  while ((n < runs)) || [[ ! -e $logs/$2.done ]]; do
    n=$((n + 1))
    ctest --test-dir "$folder/$1" -j"$jobs" --output-on-failure "${select[@]}" >"$logs/$1-$n.log" 2>&1
    echo $? >"$logs/$1-$n.rc"
    ((n != runs)) || touch "$logs/$1.done"
  done
}
run plain sanitize &
run sanitize plain &
wait

failed=0
total=0
for copy in "${copies[@]}"; do
  for ((n = 1; ; n++)); do
    [[ -e $logs/$copy-$n.rc ]] || break
    total=$((total + 1))
    log=$logs/$copy-$n.log
    rc=$(<"$logs/$copy-$n.rc")
    summary=$(grep -Eo '[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log")
    seconds=$(sed -nE 's/^Total Test time \(real\) = +([0-9.]+) sec$/\1/p' "$log")
    skipped=$(grep -c '(Skipped)$' "$log")
    printf '%-8s run %d: %s, %s s%s\n' "$copy" "$n" "${summary:-no summary}" "${seconds:-?}" \
      "$( ((skipped)) && echo ", $skipped skipped")"
    # The tests that failed, as ctest lists them at the end: "  12 - e2e/x/y (Failed)".
    sed -n '/^The following tests FAILED:/,$s/^[[:space:]]*[0-9]\+ - /  FAILED /p' "$log"
    if ((rc != 0)); then
      failed=$((failed + 1))
      grep -q '^The following tests FAILED:' "$log" || echo "  ctest ended with $rc; see $log"
    fi
  done
done
if ((failed)); then
  echo "side_by_side: $failed of $total runs failed; their output is in $logs"
  exit 1
fi
rm -rf "$logs"
echo "side_by_side: all $total runs passed"
