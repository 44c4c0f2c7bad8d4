# shellcheck shell=dash
# Sourced in the kernel tests' guest (by /init and the userio cases): waiting there for what a case
# needs to see, with one limit for every wait.

# The pause between looks is a read, with a time limit, of a FIFO that no one writes to, not a
# sleep process: a process started at every look would take the guest's processor from the program.
[ -p /tmp/pause ] || mkfifo /tmp/pause

# while_running PID CONDITION...: runs the condition every fiftieth of a second until it holds, the
# process PID has ended, or 30 s have passed; its status is the condition's last.
while_running() {
  local pid=$1 now end
  shift
  read -r now _ </proc/uptime
  end=$((${now%.*} + 30))
  until "$@"; do
    kill -0 "$pid" 2>/dev/null || return 1
    read -r now _ </proc/uptime
    [ "${now%.*}" -lt $end ] || return 1
    # shellcheck disable=SC3045 # busybox's sh reads with a time limit
    read -r -t 0.02 _ <>/tmp/pause
  done
}

# PID is asleep in its wait for a key: the programs' one wait with no deadline, a ppoll (271 on
# x86-64) with no time-out. By then it has done all it does before it reads the key, dropping what
# was typed ahead too.
waiting_for_key() {
  local call timeout
  { read -r call _ _ timeout _ <"/proc/$1/syscall"; } 2>/dev/null && [ "$call" = 271 ] && [ "$timeout" = 0x0 ]
}
