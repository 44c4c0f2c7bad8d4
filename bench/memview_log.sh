#!/usr/bin/env bash
# MEMVIEW's log under the loads that once lost reports, at full count: two runs on one drive C at
# once, one of them with a file size limit, and runs killed with SIGKILL as their report goes in.
# The same end-to-end cases run in the test suite with fewer rounds; their time limit allows 20.
#
#   bench/memview_log.sh [BIN_FOLDER] [ROUNDS]   (default: build/bin of this tree, 20 rounds)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build/bin}
export ROUNDS=${2:-20}
for program in memview qxsim; do
  [[ -x $bin/$program ]] || { echo "memview_log: no $bin/$program (build first)" >&2; exit 2; }
done

failures=0
for case in log_two_runs_at_once log_killed_while_writing; do
  if bash "$root/tests/e2e/run_case.sh" "$root/tests/e2e/memview/$case" "$bin" >/dev/null; then
    echo "  ok    $case, $ROUNDS rounds"
  else
    echo "  FAIL  $case, $ROUNDS rounds"
    failures=$((failures + 1))
  fi
done
exit $((failures > 0))
