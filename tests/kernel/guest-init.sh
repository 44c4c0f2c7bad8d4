#!/bin/busybox sh
# shellcheck shell=dash
# /init of the kernel tests' guest. It loads serio_raw and userio, then runs the lines the host
# (guest.py) types on the serial console, one at a time:
#   run NAME COMMAND...    prints @@BEGIN NAME, runs COMMAND with the console as its terminal,
#                          then @@END NAME rc=N
#   bind PORT DRIVER       hands the serio port to DRIVER; prints @@NODE and serio_raw's node
#                          (none for another driver)
#   spawn NAME COMMAND...  starts COMMAND in the background, with no terminal, and goes on
#   collect NAME           waits for the command spawned as NAME to end, then prints @@BEGIN NAME,
#                          its output and @@END NAME rc=N
/bin/busybox --install -s /bin
. /guest-wait.sh
export PATH=/qx:/bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
mkdir -p /tmp/c /tmp/xdg && chmod 700 /tmp/xdg
export HOME=/tmp QX_DRIVE_C=/tmp/c XDG_RUNTIME_DIR=/tmp/xdg TZ=UTC
stty -echo # the host's lines are not echoed; the programs get the console as it is then
for module in serio_raw userio; do
  insmod /lib/modules/$module.ko 2>/dev/null || echo "@@INFO insmod $module failed"
done

bind() {
  echo -n "$2" >"/sys/bus/serio/devices/$1/drvctl"
  # The driver is bound once the write returns; serio_raw's node comes with it.
  while_running $$ bound "$1" "$2"
  node=$(ls "/sys/bus/serio/devices/$1/misc" 2>/dev/null | head -1)
  echo "@@NODE ${node:+/dev/}${node:-none}"
}
bound() { # PORT DRIVER
  [ "$(basename "$(readlink "/sys/bus/serio/devices/$1/driver")")" = "$2" ] || return 1
  [ "$2" != serio_raw ] || [ -e "/dev/$(ls "/sys/bus/serio/devices/$1/misc" 2>/dev/null | head -1)" ]
}

run() {
  name=$1
  shift
  echo "@@BEGIN $name"
  # It runs as the process that wrote /tmp/running, for the host's questions below, on the first
  # processor, which takes the devices' interrupts (guest.py).
  taskset 1 sh -c 'echo $$ >/tmp/running && exec "$@"' run "$@"
  rc=$?
  printf '\n@@END %s rc=%s\n' "$name" "$rc"
}

spawn() {
  name=$1
  shift
  "$@" </dev/null >"/tmp/spawned.$name" 2>&1 &
  eval "spawned_$name=\$!"
}
collect() {
  eval "wait \$spawned_$1"
  rc=$?
  echo "@@BEGIN $1"
  cat "/tmp/spawned.$1"
  printf '\n@@END %s rc=%s\n' "$1" "$rc"
}

# Before it presses a key, the host asks on the second serial port; the answer comes once the
# command run last waits for a key (@@WAITING), or has ended or never waits (@@NOWAIT).
answer_keywaits() {
  while read -r _; do
    pid=$(cat /tmp/running)
    if while_running "$pid" waiting_for_key "$pid"; then echo "@@WAITING"; else echo "@@NOWAIT"; fi
  done
}
stty -F /dev/ttyS1 raw -echo && answer_keywaits </dev/ttyS1 >/dev/ttyS1 &

echo "@@INFO kernel $(uname -r); $(cat /sys/bus/serio/devices/serio0/description) id/type $(cat /sys/bus/serio/devices/serio0/id/type)"
echo "@@READY"
while IFS= read -r line; do
  case "$line" in
    run\ * | bind\ * | spawn\ * | collect\ *) eval "$line" ;;
    poweroff) break ;;
  esac
done
poweroff -f
