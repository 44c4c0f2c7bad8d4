#!/usr/bin/env bash
# Puts a private simulator through the load a busy line sees and prints its figures: runs of the
# programs one after the other and in bursts, idle connections by the thousand, long writes with
# the simulator stopped in the middle, a trace far larger than one answer, and a simulator out of
# descriptors. Its resident memory and open descriptors are shown before and after; the run fails
# when memory grows by 20 MB or more, descriptors do not come back to their start, or a check fails.
#
#   bench/soak.sh [BIN_FOLDER] [SCALE]   (default: build/bin of this tree; SCALE 1 runs the full
#                                         counts, 0.1 a tenth of them)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build/bin}
scale=${2:-1}
for program in mempoke memview qxsim; do
  [[ -x $bin/$program ]] || { echo "soak: no $bin/$program (build first)" >&2; exit 2; }
done
command -v python3 >/dev/null || { echo "soak: needs python3 for the idle connections" >&2; exit 2; }
count() { awk -v n="$1" -v s="$scale" 'BEGIN { c = int(n * s); print c < 1 ? 1 : c }'; }

work=$(mktemp -d)
export QX_LINE=$work/line QX_DRIVE_C=$work PATH=$bin:$PATH
serving=
cleanup() {
  [[ -n $serving ]] && kill -CONT "$serving" 2>/dev/null
  qxsim stop >/dev/null 2>&1 || true
  [[ -n $serving ]] && wait "$serving" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
check() {  # WHAT CONDITION...: prints the outcome; a failed one fails the run
  local what=$1
  shift
  if "$@"; then echo "  ok    $what"; else echo "  FAIL  $what"; failures=$((failures + 1)); fi
}
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
fds() { find "/proc/$1/fd" -mindepth 1 -maxdepth 1 | wc -l; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
figures() { printf '%-28s resident %6d kB   descriptors %d\n' "$1" "$(rss_kb "$serving")" "$(fds "$serving")"; }
# The simulator's share of one processor over the next N seconds, in percent.
cpu_share() {
  local pid=$1 seconds=$2 before after
  before=$(cpu_ticks "$pid")
  sleep "$seconds"
  after=$(cpu_ticks "$pid")
  awk -v t=$((after - before)) -v s="$seconds" -v hz="$(getconf CLK_TCK)" \
    'BEGIN { printf "%.1f", 100 * t / hz / s }'
}
# Holds N connections to the socket open, asking nothing, until it is killed or SECONDS pass;
# prints how many it made once it has tried them all.
idle_connections() {  # N SECONDS
  exec python3 - "$QX_LINE" "$1" "$2" <<'EOF'
import socket, struct, sys, time
path, count, seconds = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
held = []
for _ in range(count):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    # A blocking connect that waits up to 5 s for room in the listener's queue.
    s.setsockopt(socket.SOL_SOCKET, socket.SO_SNDTIMEO, struct.pack("ll", 5, 0))
    try:
        s.connect(path)
        held.append(s)
    except OSError:
        s.close()
print(len(held), flush=True)
time.sleep(seconds)
EOF
}
# Starts idle_connections in the background (its process in $idle) and waits for its count.
hold_idle() {  # N SECONDS
  : >"$work/idle.count"
  idle_connections "$1" "$2" >"$work/idle.count" &
  idle=$!
  for _ in $(seq 600); do [[ -s $work/idle.count ]] && break; sleep 0.05; done
  connected=$(<"$work/idle.count")
}
let_go_idle() {
  kill "$idle" 2>/dev/null || true
  wait "$idle" 2>/dev/null || true
}
memview_run() {  # one dump, the closing key pressed once it is asked for
  local out=$work/memview.out
  memview >"$out" 2>/dev/null &
  local program=$!
  for _ in $(seq 400); do
    grep -qF "Press any key to exit" "$out" 2>/dev/null && break
    sleep 0.05
  done
  qxsim type x
  wait "$program"
}
# 150 pairs: addresses 100 to 249, each given its own value.
pairs=()
for ((i = 0; i < 150; i++)); do pairs+=($((100 + i)) $(((i * 7 + 3) % 256))); done
pairs_landed() {
  local expected actual
  expected=$(for ((i = 0; i < 150; i++)); do echo "$((100 + i)) $(((i * 7 + 3) % 256))"; done)
  actual=$(qxsim peek 100 150)
  [[ $actual == "$expected" ]]
}

qxsim serve --socket "$QX_LINE" 2>/dev/null &
serving=$!
for _ in $(seq 100); do [[ -S $QX_LINE ]] && break; sleep 0.05; done
[[ -S $QX_LINE ]] || { echo "soak: the simulator did not start" >&2; exit 1; }
sleep 0.2
figures "at start"
start_rss=$(rss_kb "$serving")
start_fds=$(fds "$serving")

n=$(count 2000)
echo "$n mempoke runs"
ok=0
SECONDS=0
for ((i = 0; i < n; i++)); do mempoke 29 50 >/dev/null 2>&1 && ok=$((ok + 1)); done
echo "  $ok ended 0, in $SECONDS s"
check "every run ended 0" test "$ok" -eq "$n"
figures "after mempoke"

n=$(count 200)
echo "$n memview runs"
ok=0
SECONDS=0
for ((i = 0; i < n; i++)); do
  if memview_run; then
    ok=$((ok + 1))
  else
    echo "  run $i failed; it showed: $(tail -c 120 "$work/memview.out" | tr '\n' ' ')"
  fi
done
echo "  $ok ended 0, in $SECONDS s"
check "every dump ended 0" test "$ok" -eq "$n"
figures "after memview"

n=$(count 50)
echo "$n bursts of 8 mempoke runs started together"
served=0
busy=0
for ((i = 0; i < n; i++)); do
  pids=()
  for j in 1 2 3 4 5 6 7 8; do
    mempoke $((60 + j)) "$j" >/dev/null 2>"$work/burst.$j" &
    pids+=($!)
  done
  for j in 1 2 3 4 5 6 7 8; do
    if wait "${pids[j - 1]}"; then
      served=$((served + 1))
    elif grep -q "busy" "$work/burst.$j"; then
      busy=$((busy + 1))
    fi
  done
done
echo "  $served served, $busy told the line is busy"
check "every run was served or told the line is busy" test $((served + busy)) -eq $((8 * n))
check "some were served" test "$served" -gt 0
figures "after bursts"

n=$(count 1000)
echo "$n idle connections"
hold_idle "$n" 30
echo "  $connected connected; while they wait:"
share=$(cpu_share "$serving" 1)
echo "  simulator at $share % of a processor"
answers() { qxsim status >/dev/null; }
check "status answers meanwhile" answers
let_go_idle
sleep 0.5
figures "after idle connections"

n=$(count 100)
echo "$n runs of a 150-pair mempoke, then the whole trace"
qxsim reset
ok=0
SECONDS=0
for ((i = 0; i < n; i++)); do mempoke "${pairs[@]}" >/dev/null 2>&1 && ok=$((ok + 1)); done
echo "  $ok ended 0, in $SECONDS s"
lines=$(qxsim trace --since-reset | wc -l)
size=$(qxsim trace | wc -c)
echo "  trace since the reset: $lines lines; whole trace: $size bytes"
check "the trace holds every byte of every run and its ACK" test "$lines" -ge $((n * 150 * 8))
figures "after the long writes"

n=$(count 10)
echo "$n runs of a 150-pair mempoke with the simulator stopped for 3 s in the middle"
whole=0
for ((i = 0; i < n; i++)); do
  qxsim reset
  mempoke "${pairs[@]}" >/dev/null 2>&1 &
  program=$!
  sleep 0.3
  kill -STOP "$serving"
  sleep 3
  kill -CONT "$serving"
  wait "$program" || true
  sleep 0.2
  if pairs_landed && [[ $(qxsim peek 13) == "13 0" ]]; then whole=$((whole + 1)); fi
done
echo "  $whole of $n runs lost no pair and left no command error"
check "no run lost a pair" test "$whole" -eq "$n"
figures "after the stops"

final_rss=$(rss_kb "$serving")
final_fds=$(fds "$serving")
growth=$(((final_rss - start_rss) / 1024))
echo "resident memory grew by $growth MB; descriptors $start_fds at start, $final_fds at the end"
check "memory flat within 20 MB" test $((final_rss - start_rss)) -lt $((20 * 1024))
check "descriptors back to their start" test "$final_fds" -eq "$start_fds"
qxsim stop >/dev/null
wait "$serving" || true
serving=

echo "a simulator with 64 descriptors, 80 idle connections"
prlimit --nofile=64:64 "$bin/qxsim" serve --socket "$QX_LINE" 2>/dev/null &
serving=$!
for _ in $(seq 100); do [[ -S $QX_LINE ]] && break; sleep 0.05; done
hold_idle 80 30
share=$(cpu_share "$serving" 2)
echo "  $connected connected; simulator at $share % of a processor"
check "under 5% of a processor" awk -v s="$share" 'BEGIN { exit !(s < 5) }'
SECONDS=0
if timeout 30 mempoke 29 51 >/dev/null 2>"$work/mempoke.err"; then result="ended 0"; else result="failed"; fi
echo "  mempoke 29 51 $result in $SECONDS s; $(qxsim peek 29)"
[[ -s $work/mempoke.err ]] && sed 's/^/  it said: /' "$work/mempoke.err"
check "mempoke ended within its time limit" test "$result" = "ended 0"
let_go_idle

((failures == 0)) && echo "soak: all checks passed" || echo "soak: $failures checks failed"
exit $((failures > 0))
