# Sourced by the cases that catch INBITS -w in the middle of its reading.
source "$E2E_LIB/wait.sh"

# keep_reading PID READS: lets the `inbits -w 5` run PID start READS reads of the input state,
# input 5 changed between each two, so that no two reads agree and it reads on. Between two reads
# it pauses only a quarter of a second, which a loaded machine can spend before a change lands: so
# the program is stopped (SIGSTOP) as soon as the trace shows each read, changed under it, and let
# go again. It is left stopped at its last read, for the case to look at the QX and signal it;
# SIGCONT lets it go on. Fails, saying why, when the reads do not come.
keep_reading() {
  local program=$1 reads=$2 seen=0 active=off line trace follower failed=1
  exec {trace}< <(exec qxsim trace --follow --since-reset)
  follower=$!
  while :; do
    if ! read -r -t "$wait_limit" line <&"$trace"; then
      echo "never happened: read $((seen + 1)) of inbits -w"
      break
    fi
    [[ $line == '> A4'* ]] || continue
    kill -STOP "$program"
    seen=$((seen + 1))
    # A stop that came after the program had started its next read already: that read found the
    # input as the one before did, so it is done reading.
    if (($(qxsim trace --since-reset | grep -c '^> A4') > seen)); then
      echo "inbits -w read again before it could be stopped"
      break
    fi
    if ((seen == reads)); then
      failed=0
      break
    fi
    [[ $active == on ]] && active=off || active=on
    qxsim input 5 "$active"
    kill -CONT "$program"
  done
  kill "$follower"
  exec {trace}<&-
  return "$failed"
}
