#!/bin/sh
# Processor share of MEMPOKE while it waits for ACKs that never come: 16 bytes with nothing on the
# line, each waiting 90 ms. The waits must sleep on the line, not spin: the run fails when user plus
# system time reaches 5% of the wall time.
#
# Usage: bench/mempoke_cpu.sh [BUILD_DIR]   (default: build beside this script's folder)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" >/dev/null
fi
cmake --build "$build" --target mempoke >/dev/null

times=$(mktemp)
trap 'rm -f "$times"' EXIT
QX_LINE=none /usr/bin/time -f '%e %U %S' -o "$times" \
  "$build/bin/mempoke" -a9 1 2 3 4 5 6 7 8 >/dev/null

awk '{
  wall = $1; cpu = $2 + $3
  share = wall > 0 ? 100 * cpu / wall : 100
  printf "wall time     %.2f s\n", wall
  printf "user+system   %.2f s\n", cpu
  printf "processor     %.1f %%\n", share
  if (share >= 5) { print "FAIL: the waits use 5% of a processor or more"; exit 1 }
}' "$times"
