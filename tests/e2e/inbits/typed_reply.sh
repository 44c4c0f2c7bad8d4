# Sourced by the cases: runs INBITS with ARGS against a QX that types nothing of its own, and types
# REPLY on the keyboard behind the QX as the input state reply, once INBITS has asked for it.
# With the QX silent, switching its output off cannot be checked, so INBITS gives up on that and
# leaves the output on: that is what lets the keyboard's keys through. The QX is made well again
# once the reply is typed, so that switching the output on again is checked.
source "$E2E_LIB/wait.sh"
inbits_with_reply() {  # REPLY ARGS...
  local reply=$1
  shift
  qxsim fault silent on
  inbits "$@" &
  local program=$!
  wait_for traced '^> A4'
  qxsim type "$reply"
  qxsim fault silent off
  wait "$program"
  echo "exit $?"
}
