# Sourced by run_case.sh, and by the cases that need more than the one QX the runner gives them
# ("$E2E_LIB/simulator.sh").

# The QX is a device of its own, which the PC's load never holds up: its simulator is run ahead of
# the tests' other processes where this user may raise a priority, so that a loaded machine does
# not keep it from an ACK the PC is waiting for (12 ms of real time at five times the pace).
# A priority may be raised with CAP_SYS_NICE (root has it), or as far as RLIMIT_NICE lets: nice may
# go down to 20 less that limit. Found out without starting a process, as every case pays for it.
can_raise_priority() {
  local key value
  while read -r key value; do
    [[ $key == CapEff: ]] && ((0x$value >> 23 & 1)) && return 0
  done </proc/self/status
  value=$(ulimit -e)
  [[ $value == unlimited ]] || ((value >= 25))
}
simulator_priority=()
can_raise_priority && simulator_priority=(nice -n -5)

# start_simulator [OPTION...]: qxsim start with those options, at that priority.
start_simulator() { "${simulator_priority[@]}" qxsim start "$@"; }
# ahead_of_load COMMAND [ARG...]: a program run at the simulator's priority too, where the case
# checks that it keeps up with the QX at the true pace (it drains the keyboard buffer as fast as
# the QX types into it): a loaded machine that holds it off for a tenth of a second lets the buffer
# overflow through no fault of the program's.
ahead_of_load() { "${simulator_priority[@]}" "$@"; }

# another_qx SOCKET [OPTION...]: a QX of its own at SOCKET (in $WORK), for a part of the case that
# runs beside the others, each on its line; says why and fails when none starts. The runner stops
# it with the case's own.
another_qx() {
  local socket=$1 told
  shift
  told=$(start_simulator --socket "$socket" "$@" 2>&1 >/dev/null) && return 0
  echo "cannot start qxsim --socket $socket${*:+ $*}: $told"
  return 1
}
