#!/bin/busybox sh
# shellcheck shell=dash
# /init of the kernel tests' guest. It loads serio_raw and userio, then runs the lines the host
# (guest.py) types on the serial console, one at a time:
#   run NAME COMMAND...    prints @@BEGIN NAME, runs COMMAND with the console as its terminal,
#                          then @@END NAME rc=N
#   bind PORT DRIVER       hands the serio port to DRIVER; prints @@NODE and serio_raw's node
/bin/busybox --install -s /bin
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
  i=0
  node=""
  while [ $i -lt 50 ]; do
    node=$(ls "/sys/bus/serio/devices/$1/misc" 2>/dev/null | head -1)
    if [ -n "$node" ] && [ -e "/dev/$node" ]; then break; fi
    node=""
    sleep 0.1
    i=$((i + 1))
  done
  echo "@@NODE /dev/${node:-none}"
}

run() {
  name=$1
  shift
  echo "@@BEGIN $name"
  "$@"
  rc=$?
  printf '\n@@END %s rc=%s\n' "$name" "$rc"
}

echo "@@INFO kernel $(uname -r); $(cat /sys/bus/serio/devices/serio0/description) id/type $(cat /sys/bus/serio/devices/serio0/id/type)"
echo "@@READY"
while IFS= read -r line; do
  case "$line" in
    run\ * | bind\ *) eval "$line" ;;
    poweroff) break ;;
  esac
done
poweroff -f
