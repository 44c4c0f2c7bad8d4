#!/usr/bin/env bash
# The figures of the build and the tests, so that a change can be measured against them: a clean
# build's processor time, the rebuild after a touch of pc/machine.h, and the README's test command
# with and without the kernel tests, with the sum of every test's time. It builds in a fresh folder
# of its own and leaves the tree as it was (but for the header's time stamp).
#
#   bench/figures.sh [--ci CPUS | --ci-only CPUS] [JOBS]   (JOBS: every processor by default, as
#                                                          the README's test command)
#
# With --ci it then runs .ci/run on a fresh clone of the last commit, pinned to CPUS (taskset's
# list, such as 0,1), and prints its time and that of each of its steps; --ci-only does that
# alone. Run it as root, as CI does; its packages must be installed already.
#
# Wall times depend on what else the machine runs: the load is printed beside them. Processor
# times (user plus system) do much less.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
ci_cpus=
ci_only=
if [[ ${1:-} == --ci || ${1:-} == --ci-only ]]; then
  [[ $1 == --ci-only ]] && ci_only=1
  ci_cpus=${2:?"usage: bench/figures.sh [--ci CPUS | --ci-only CPUS] [JOBS]"}
  shift 2
fi
jobs=${1:-$(nproc)}
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT

load() { cut -d' ' -f1 /proc/loadavg; }
# timed NAME COMMAND...: runs it, keeping its wall, user and system seconds in $build/NAME.time.
timed() {
  local name=$1
  shift
  /usr/bin/time -f '%e %U %S' -o "$build/$name.time" "$@" >"$build/$name.log" 2>&1 || {
    echo "figures: $* failed; see below" >&2
    tail -n 30 "$build/$name.log" >&2
    exit 1
  }
}
# figure LABEL NAME: the wall and processor seconds of a timed step.
figure() {
  awk -v label="$1" -v load="$3" \
    '{ printf "%-34s %7.1f s wall %8.1f s processor   (load %s)\n", label, $1, $2 + $3, load }' \
    "$build/$2.time"
}
# The sum of the tests' own times, as ctest reports each.
summed() { sed -nE 's/.*Test +#[0-9]+: .* ([0-9.]+) sec$/\1/p' "$build/$1.log" | awk '{ s += $1 } END { printf "%.1f", s }'; }

echo "$(nproc) processors, $jobs jobs"
# The build and the tests, here.
local_figures() {
  l=$(load)
  timed configure cmake -S "$root" -B "$build/b" -DQX_WERROR=ON
  timed build cmake --build "$build/b" -j"$jobs"
  figure "clean build" build "$l"

  l=$(load)
  touch "$root/pc/machine.h"
  timed touch cmake --build "$build/b" -j"$jobs"
  figure "rebuild after touching machine.h" touch "$l"

  # The first run of the kernel tests builds their module; the figures are of the runs after it.
  timed warm ctest --test-dir "$build/b" -j"$jobs" -L kernel
  l=$(load)
  timed without ctest --test-dir "$build/b" -j"$jobs" -LE kernel --output-on-failure
  figure "tests without the kernel tests" without "$l"
  l=$(load)
  timed all ctest --test-dir "$build/b" -j"$jobs" --output-on-failure
  figure "tests with the kernel tests" all "$l"
  if grep -q 'kernel tests skipped' "$build/all.log"; then
    echo "(the kernel tests were skipped: $(grep -m1 -o 'kernel tests skipped: .*' "$build/all.log"))"
  fi
  printf '%-34s %7s s\n' "sum of the tests' own times" "$(summed all)"
  echo "slowest tests:"
  sed -nE 's/.*Test +#[0-9]+: ([^ ]+) .* ([0-9.]+) sec$/\2 \1/p' "$build/all.log" | sort -rn | head -n 8 |
    awk '{ printf "  %6.1f s  %s\n", $1, $2 }'
}
[[ -n $ci_only ]] || local_figures

[[ -n $ci_cpus ]] || exit 0
# CI's steps, from its trace: each of its own commands with the time it began (the script is
# sourced, so that the trace can carry the time: bash ignores PS4 from the environment for root).
git clone -q "$root" "$build/ci"
l=$(load)
(cd "$build/ci" && /usr/bin/time -f '%e %U %S' -o "$build/ci.time" taskset -c "$ci_cpus" \
  bash -c 'PS4="+ \$(date +%s) "; BASH_ARGV0=.ci/run; set -x; source .ci/run') >"$build/ci.log" 2>&1 || {
  echo "figures: .ci/run failed; see below" >&2
  tail -n 40 "$build/ci.log" >&2
  exit 1
}
figure ".ci/run on processors $ci_cpus" ci "$l"
end=$(stat -c %Y "$build/ci.time")
grep -E '^\+\+ [0-9]+ (cmake|ctest|finish) ' "$build/ci.log" | cut -c1-80 |
  awk -v end="$end" '{ if (NR > 1) printf "  %6d s  %s\n", $2 - at, step; at = $2; $1 = $2 = ""; step = substr($0, 3) }
    END { printf "  %6d s  %s\n", end - at, step }'
