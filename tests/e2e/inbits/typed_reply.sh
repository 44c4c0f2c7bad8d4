# Sourced by the cases: runs INBITS with ARGS against a QX that types nothing of its own, and types
# REPLY on the keyboard behind the QX as the input state reply, once INBITS has asked for it.
# With the QX silent, switching its output off cannot be checked, so INBITS gives up on that and
# leaves the output on: that is what lets the keyboard's keys through. The QX is made well again
# once the reply is typed, so that switching the output on again is checked.
inbits_with_reply() {  # REPLY ARGS...
  local reply=$1
  shift
  qxsim fault silent on
  inbits "$@" &
  local program=$!
  for _ in $(seq 1000); do
    qxsim trace | grep -q '^> A4' && break
    sleep 0.02
  done
  qxsim type "$reply"
  qxsim fault silent off
  wait "$program"
  echo "exit $?"
}
