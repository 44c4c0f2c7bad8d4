# Sourced by the cases that catch INBITS -w in the middle of its reading.
source "$E2E_LIB/wait.sh"

# keep_reading PID READS: lets the `inbits -w 5` run PID start READS reads of the input state,
# input 5 changed between each two, so that no two reads agree and it reads on. Between two reads
# it pauses only a quarter of a second at the true pace, which a loaded machine can spend before a
# change lands: so the program is stopped (SIGSTOP) as soon as the trace shows each read, changed
# under it, and let go again. It is left stopped at its last read, for the case to look at the QX
# and signal it; SIGCONT lets it go on. Fails, saying why on standard error, when the reads do not
# come (1), or when the program read again before it could be stopped (2): that read found the
# input as the one before did, so the program is done reading and ends by itself once let go.
keep_reading() {
  local program=$1 reads=$2 seen=0 active=off line trace follower failed=1
  exec {trace}< <(exec qxsim trace --follow --since-reset)
  follower=$!
  while :; do
    if ! read -r -t "$wait_limit" line <&"$trace"; then
      echo "never happened: read $((seen + 1)) of inbits -w" >&2
      break
    fi
    [[ $line == '> A4'* ]] || continue
    kill -STOP "$program" 2>/dev/null
    seen=$((seen + 1))
    if (($(qxsim trace --since-reset | grep -c '^> A4') > seen)); then
      echo "inbits -w read again before it could be stopped" >&2
      failed=2
      break
    fi
    if ((seen == reads)); then
      failed=0
      break
    fi
    [[ $active == on ]] && active=off || active=on
    qxsim input 5 "$active"
    kill -CONT "$program" 2>/dev/null
  done
  kill "$follower"
  exec {trace}<&-
  return "$failed"
}

# reading READS COMMAND...: runs COMMAND (an `inbits -w 5`) in the background as $program and keeps
# it reading (keep_reading READS). A run whose stop a loaded machine held past its pause between two
# reads is let go to end by itself, and another started on the QX reset, three runs in all at most.
reading() {
  local reads=$1 run failed
  shift
  for run in 1 2 3; do
    "$@" &
    program=$!
    keep_reading "$program" "$reads"
    failed=$?
    ((failed == 2)) || return "$failed"
    kill -CONT "$program" 2>/dev/null
    wait_for has_ended "$program" >&2 || return 1
    wait "$program" 2>/dev/null
    qxsim reset >/dev/null
  done
  return 1
}
