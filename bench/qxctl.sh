#!/usr/bin/env bash
# qxctl's two figures against a private simulator, each printed as a ratio to its limit (at most 1
# passes):
#   - qxctl get 29, as a whole process, against twice the sum of the line's floor for one RAM read
#     (bench/read_floor.sh) and the start of a process (qxctl --version, which touches nothing);
#   - qxctl watch at its default interval, against 1% of a core.
#
#   bench/qxctl.sh [BIN_FOLDER] [SECONDS]   (default: build/bin of this tree; watch for 20 s)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build/bin}
seconds=${2:-20}
runs=31

for program in qxctl qxsim; do
  [[ -x $bin/$program ]] || { echo "qxctl bench: no $bin/$program (build first)" >&2; exit 2; }
done
source "$root/bench/read_floor.sh"

work=$(mktemp -d)
chmod 700 "$work"
export QX_LINE=$work/line
watcher=
cleanup() {
  if [[ -n $watcher ]]; then kill "$watcher" 2>/dev/null; wait "$watcher" 2>/dev/null || true; fi
  "$bin/qxsim" stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
"$bin/qxsim" start >/dev/null

# The median of `runs` runs of a command, in microseconds.
median_us() {
  local times=() start end
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    times+=($(((end - start) / 1000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$((runs / 2 + 1))p"
}

[[ $("$bin/qxctl" get 29 --numeric) == 50 ]] || { echo "qxctl bench: get 29 is not 50" >&2; exit 1; }
get_us=$(median_us "$bin/qxctl" get 29)
start_us=$(median_us "$bin/qxctl" --version)

# The processor time of the watch over the window, from its start's end on: ticks of /proc's
# utime and stime.
"$bin/qxctl" watch >/dev/null &
watcher=$!
sleep 1
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$watcher/stat"; }
before=$(cpu_ticks)
sleep "$seconds"
after=$(cpu_ticks)
hz=$(getconf CLK_TCK)

awk -v get="$get_us" -v start="$start_us" -v cycle="$read_cycle" -v line="$read_line" \
  -v ticks="$((after - before))" -v hz="$hz" -v seconds="$seconds" '
BEGIN {
  limit = 2 * (cycle + start)
  share = ticks / hz / seconds
  printf "get 29:  %.1f ms (median of the runs); a read %.1f ms on the line, %.0f ms with its pauses; a process start %.1f ms\n", get / 1000, line / 1000, cycle / 1000, start / 1000
  printf "get 29 ratio: %.2f (of twice the read and the start, %.1f ms)\n", get / limit, limit / 1000
  printf "watch:   %.2f%% of a core over %d s at the default interval\n", share * 100, seconds
  printf "watch ratio:  %.2f (of 1%% of a core)\n", share / 0.01
  ok = get <= limit && share <= 0.01
  print ok ? "ok" : "FAIL"
  exit !ok
}'
