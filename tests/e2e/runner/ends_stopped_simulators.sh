#!/usr/bin/env bash
# A simulator that a case leaves stopped (SIGSTOP) answers no qxsim stop; the runner ends it all the
# same, and whatever else the case left running, so that nothing of the case outlives it. Two
# rounds: a case that passes but leaves its own simulator and one in $WORK stopped, and a case that
# fails with a stopped simulator whose socket is outside $WORK.
#   ends_stopped_simulators.sh BIN_FOLDER
set -u
bin_dir=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../lib/wait.sh"
wait_limit=5  # for a killed process to be gone
all_ended() { local pid; for pid; do has_ended "$pid" || return 1; done; }  # PID...
scratch=$(mktemp -d)
left=()
cleanup() {
  ((${#left[@]})) && kill -KILL "${left[@]}" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
# A stopped simulator fails its qxsim stop once this limit is out, rather than the standard 5 s.
export QX_TEST_ANSWER_MS=20
export PATH=$bin_dir:$PATH

mkdir "$scratch/case" "$scratch/elsewhere"
cat >"$scratch/case/script" <<'CASE'
#!/usr/bin/env bash
source "$E2E_LIB/wait.sh"
# Serves on SOCKET in a session of its own, as qxsim start's do, stopped once it listens; its pid
# goes into the test's list. (One left stopped in the case's process group has SIGHUP from the
# kernel when the case ends, and goes.)
stopped_simulator() {  # SOCKET
  setsid qxsim serve --socket "$1" >/dev/null 2>&1 &
  wait_for is_socket "$1" || exit 2
  kill -STOP $!
  echo $! >>"$RUNNER_TEST_PIDS"
}
if [[ $ROUND == passes ]]; then
  stopped_simulator "$WORK/line"
  # The runner's own, in a session of its own: the one qxsim process here that serves QX_LINE.
  for entry in $(grep -lszxF "QX_LINE=$QX_LINE" /proc/[0-9]*/environ); do
    pid=${entry#/proc/} && pid=${pid%/environ}
    [[ $(<"/proc/$pid/comm") == qxsim ]] && ! grep -qzxF -- --socket "/proc/$pid/cmdline" ||
      continue
    kill -STOP "$pid"
    echo "$pid" >>"$RUNNER_TEST_PIDS"
  done 2>/dev/null
  exit 0
fi
stopped_simulator "$RUNNER_TEST_ELSEWHERE/line"
exit 1
CASE
chmod +x "$scratch/case/script"
: >"$scratch/case/stdout"

export RUNNER_TEST_PIDS=$scratch/pids RUNNER_TEST_ELSEWHERE=$scratch/elsewhere
status=0
for round in passes:0 fails:1; do
  : >"$RUNNER_TEST_PIDS"
  ROUND=${round%:*} bash "$here/../run_case.sh" "$scratch/case" "$bin_dir" >"$scratch/out"
  code=$?
  mapfile -t -O "${#left[@]}" left <"$RUNNER_TEST_PIDS"
  if ((code != ${round#*:})); then
    echo "${round%:*}: the runner ended with $code"
    cat "$scratch/out"
    status=1
  fi
  mapfile -t pids <"$RUNNER_TEST_PIDS"
  expected=2
  [[ $round == fails:* ]] && expected=1
  if ((${#pids[@]} != expected)); then
    echo "${round%:*}: the case stopped ${#pids[@]} simulators, not $expected"
    status=1
  fi
  # One the runner killed may take a moment to be gone (a sanitizer build's, say); one left
  # stopped never is.
  if ! wait_for all_ended "${pids[@]}" >/dev/null; then
    for pid in "${pids[@]}"; do
      has_ended "$pid" || echo "${round%:*}: simulator $pid outlived the case"
    done
    status=1
  fi
done
exit "$status"
