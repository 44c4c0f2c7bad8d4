# shellcheck shell=dash
# Sourced in the kernel tests' guest (by /init and the userio cases): waiting there for what a case
# needs to see, with one limit for every wait.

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
    sleep 0.02
  done
}

# PID is asleep in its wait for a key: the programs' one wait with no deadline, a ppoll (271 on
# x86-64) with no time-out. By then it has done all it does before it reads the key, dropping what
# was typed ahead too.
waiting_for_key() {
  local call timeout
  { read -r call _ _ timeout _ <"/proc/$1/syscall"; } 2>/dev/null && [ "$call" = 271 ] && [ "$timeout" = 0x0 ]
}
