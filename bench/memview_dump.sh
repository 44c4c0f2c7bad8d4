#!/usr/bin/env bash
# Times a full MEMVIEW dump against a private simulator and sets it against the floor that the
# line and the library's pauses allow: the dump must stay within 20% of that floor and use under 5%
# of a processor.
#
#   bench/memview_dump.sh [BIN_FOLDER]     (default: build/bin of this tree)
#
# The floor: every read with the library's pauses around it (bench/read_floor.sh), and the two
# clearing writes.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build/bin}

for program in memview qxsim; do
  [[ -x $bin/$program ]] || { echo "memview_dump: no $bin/$program (build first)" >&2; exit 2; }
done

source "$root/bench/read_floor.sh"
# The clearing writes of FREAK_L and FREAK_H: four acknowledged bytes each.
clearing=$((2 * 4 * ack))

source "$root/bench/private_simulator.sh"

start=$(date +%s%N)
/usr/bin/time -f '%e %U %S' -o "$work/time" "$bin/memview" </dev/null >"$work/out" 2>"$work/err" &
pid=$!
until grep -q 'Press any key to exit' "$work/out"; do
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "memview_dump: memview ended before its prompt" >&2
    cat "$work/out" "$work/err" >&2
    exit 1
  fi
  sleep 0.002
done
end=$(date +%s%N)
"$bin/qxsim" type x
status=0
wait "$pid" || status=$?
if ((status != 0)) || grep -q 'Error' "$work/out"; then
  echo "memview_dump: the dump failed (exit $status)" >&2
  cat "$work/out" "$work/err" >&2
  exit 1
fi

reads=$(grep -c '^ *RAM *[0-9]* holds [0-9A-F][0-9A-F]$' "$work/out" || true)
# The first read's pause may start just before a tick.
floor_us=$((reads * read_cycle - tick + clearing))
wall_us=$(((end - start) / 1000))
read -r elapsed user system <"$work/time"

awk -v reads="$reads" -v floor="$floor_us" -v wall="$wall_us" -v elapsed="$elapsed" \
  -v user="$user" -v sys_time="$system" -v line="$read_line" -v cycle="$read_cycle" '
BEGIN {
  cpu = user + sys_time
  printf "reads:          %d (line time %.1f ms, %.0f ms a read with its pauses)\n", reads, line / 1000, cycle / 1000
  printf "floor:          %.3f s\n", floor / 1e6
  printf "wall time:      %.3f s (%.1f%% over the floor)\n", wall / 1e6, (wall / floor - 1) * 100
  printf "processor time: %.3f s (%.2f%% of the run of %.2f s)\n", cpu, cpu / elapsed * 100, elapsed
  ok = 1
  if (reads != 64) { print "FAIL: a full dump reads 64 addresses"; ok = 0 }
  if (wall > floor * 1.2) { print "FAIL: more than 20% over the floor"; ok = 0 }
  if (cpu >= elapsed * 0.05) { print "FAIL: 5% of a processor or more"; ok = 0 }
  if (ok) print "ok"
  exit !ok
}'
