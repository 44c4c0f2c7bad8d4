# Sourced by the cases ("$E2E_LIB/wait.sh"): waiting for something to happen, with one limit for
# every wait of every case.

# Long enough for a machine that runs all the cases at once; short enough that a case waiting for
# what never comes still fails well within its own time limit.
wait_limit=20

# A pipe that never brings anything: a timed read of it is a pause that starts no process, so a
# wait can look often at little cost.
[[ -n ${idle_fd:-} ]] || exec {idle_fd}<> <(:)

# wait_for CONDITION [ARG...]: runs the condition until it holds, every 5 ms; a condition that
# starts a process or two (qxsim peek, tmux) is paused after for twice as long as it took, up to
# 20 ms, so that a wait keeps to about a third of a processor. After wait_limit seconds it says
# what never happened and fails.
wait_for() {
  local end=$((SECONDS + wait_limit)) start pause
  until start=${EPOCHREALTIME//[!0-9]/} && "$@"; do
    if ((SECONDS >= end)); then
      echo "never happened: $*"
      return 1
    fi
    pause=$(((${EPOCHREALTIME//[!0-9]/} - start) * 2))
    ((pause > 5000)) || pause=5000
    ((pause < 20000)) || pause=20000
    printf -v pause '0.%06d' "$pause"
    read -r -t "$pause" -u "$idle_fd" _ || :  # it times out, as it is meant to
  done
}

# Conditions.
# FILE TEXT; read by the shell itself, as often as a wait looks.
file_has() {
  local text
  { text=$(<"$1"); } 2>/dev/null && [[ $text == *"$2"* ]]
}
peek_is() { [[ $(qxsim peek "$1") == "$1 $2" ]]; }  # ADDR VALUE
# COM STAT 16: the QX types key codes as hex digits, as CODESHOW sets it; keys pressed from then
# on reach the program.
in_ascii_mode() { peek_is 16 16; }
traced() { qxsim trace | grep -q -- "$1"; }  # PATTERN: a line of the QX's trace matches it
is_socket() { [[ -S $1 ]]; }
# PID's state in /proc (R, S, T, t, Z, ...) matches PATTERN; false when it is gone.
state_is() {  # PID PATTERN
  local stat
  { stat=$(<"/proc/$1/stat"); } 2>/dev/null || return 1
  stat=${stat##*) }
  [[ ${stat%% *} == $2 ]]
}
# PID: gone, or a zombie not reaped yet (one whose parent went is reaped by init, in its own time).
has_ended() { state_is "$1" Z || [[ ! -e /proc/$1/stat ]]; }
# PID is stopped by a signal, or so under a tracer.
is_stopped() { state_is "$1" '[tT]'; }
# PID is asleep in its wait for a key: the programs' one wait with no deadline, a ppoll (271 on
# x86-64) with no time-out. By then it has done all it does before it reads the key, dropping
# what was typed ahead too.
waiting_for_key() {  # PID
  local call
  read -r -a call <"/proc/$1/syscall" 2>/dev/null || return 1
  [[ ${call[0]} == 271 && ${call[3]} == 0x0 ]]
}
