#!/usr/bin/env bash
# MEMVIEW dumps with the simulator stopped (SIGSTOP) for a random while in the middle, as a QX that
# stalls and then catches up: a run may fail, but a value it logs must be the one the QX held when
# it answered the read of that address (the trace says which).
#
#   bench/stalled_dumps.sh [BIN_FOLDER] [DUMPS] [LONGEST_STOP] [FIRST]
#     (default: build/bin of this tree, 200 dumps, stops of 0.5 s up to 5 s, the first dump 1)
#
# Each dump stops the simulator after another register of the dump's first half, in turn from the
# FIRST dump's: runs side by side, each with a FIRST of its own, stop in different places.
#
# At a test's pace (QX_TEST_PACE, as the e2e cases set it) the dump goes that many times as fast,
# and so do the stops and the looks for what it has done, so that each stop stands to the dump's
# time limits as it does at the true pace.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build/bin}
dumps=${2:-200}
longest=${3:-5}
first=${4:-1}
pace=${QX_TEST_PACE:-1}
# nap SECONDS: that long at the dump's pace.
nap() { sleep "$(awk -v s="$1" -v p="$pace" 'BEGIN { print s / p }')"; }
for program in memview qxsim; do
  [[ -x $bin/$program ]] || { echo "stalled_dumps: no $bin/$program (build first)" >&2; exit 2; }
done

work=$(mktemp -d)
export QX_LINE=$work/line QX_DRIVE_C=$work PATH=$bin:$PATH
serving=
program=
cleanup() {
  [[ -n $serving ]] && kill -CONT "$serving" 2>/dev/null
  [[ -n $program ]] && kill "$program" 2>/dev/null
  qxsim stop >/dev/null 2>&1 || true
  [[ -n $serving ]] && wait "$serving" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

qxsim serve --socket "$QX_LINE" >/dev/null 2>&1 &
serving=$!
until [[ -S $QX_LINE ]] && qxsim status >/dev/null 2>&1; do sleep 0.01; done

log=$work/QXlog.txt
# The values the QX held when it answered each read of the run, "ADDRESS VALUE" a line.
answered() { qxsim trace --since-reset | sed -n 's/.*address \([0-9]*\): RAM [0-9]* holds \([0-9]*\).*/\1 \2/p' | sort -u; }
# The values of the last report in the log, "ADDRESS VALUE" a line.
logged() { awk 'BEGIN { RS = "\r\n\r\n" } END { print }' "$log" | tr -d '\r' |
  sed -n 's/^RAM *\([0-9]*\) holds \$[0-9A-F]* (\([0-9]*\)).*/\1 \2/p' | sort -u; }

# Named registers of the dump's first half, after whose read the simulator is stopped.
stop_after=(5 11 12 13 16 29 74 80 87 99)
logged_runs=0 failed_runs=0 wrong=0
for ((i = first - 1; i < first - 1 + dumps; i++)); do
  qxsim reset
  for address in 5 11 29 100 120 200; do qxsim poke "$address" $(((address * 7 + i) % 256)); done
  : >"$log"
  memview >"$work/out" 2>&1 &
  program=$!
  # Somewhere in the dump: after one of the reads of its first half.
  until qxsim trace --since-reset | grep -c "address ${stop_after[i % ${#stop_after[@]}]}:" >/dev/null; do
    kill -0 "$program" 2>/dev/null || break
    nap 0.02
  done
  stop=$(awk -v s="$RANDOM" -v l="$longest" 'BEGIN { srand(s); printf "%.2f", 0.5 + rand() * (l - 0.5) }')
  kill -STOP "$serving"
  nap "$stop"
  kill -CONT "$serving"
  until grep -q "Press any key to exit" "$work/out"; do nap 0.05; done
  qxsim type x
  for ((presses = 1; presses < 100; presses++)); do
    # The key ends it at once; still there after 50 ms, it did not get the key.
    for ((look = 0; look < 10; look++)); do
      kill -0 "$program" 2>/dev/null || break 2
      sleep 0.005
    done
    echo "dump $((i + 1)): the key went missing; pressed again" >&2
    qxsim trace --since-reset | tail -n 30 >&2
    qxsim type x
  done
  status=0
  wait "$program" || status=$?
  program=
  if [[ $status -ne 0 ]]; then
    failed_runs=$((failed_runs + 1))
    continue
  fi
  logged_runs=$((logged_runs + 1))
  if [[ -z $(logged) ]]; then
    echo "dump $((i + 1)): the log holds no report" >&2
    exit 1
  fi
  extra=$(comm -23 <(logged) <(answered))
  if [[ -n $extra ]]; then
    wrong=$((wrong + 1))
    echo "dump $((i + 1)), stopped ${stop} s: logged what no read answered: $(echo $extra)"
  fi
done
echo "$dumps dumps: $logged_runs logged, $failed_runs failed as a read timed out, $wrong logged a wrong value"
[[ $wrong -eq 0 ]]
