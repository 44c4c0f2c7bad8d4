#!/usr/bin/env bash
# What a program costs while it waits for the user: MEMVIEW at its closing prompt and CODESHOW
# waiting for a key, each on a terminal of its own (tmux) against a private simulator. Over
# SECONDS of waiting it counts the program's system calls (strace) and its processor time; then a
# key ends MEMVIEW and Ctrl-C ends CODESHOW, and the time each took to end is shown. It fails when
# a waiting program makes a system call or uses processor time, or takes a second to end.
#
#   bench/waiting.sh [BIN_FOLDER [SECONDS]]     (default: build/bin of this tree, 5)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build/bin}
seconds=${2:-5}
for tool in tmux strace; do
  command -v "$tool" >/dev/null || { echo "waiting: no $tool" >&2; exit 2; }
done
for program in memview codeshow qxsim; do
  [[ -x $bin/$program ]] || { echo "waiting: no $bin/$program (build first)" >&2; exit 2; }
done

work=$(mktemp -d)
export QX_LINE=$work/line QX_DRIVE_C=$work
terminal() { tmux -L "qx-waiting-$$" "$@"; }
cleanup() {
  terminal kill-server 2>/dev/null || true
  "$bin/qxsim" stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
"$bin/qxsim" start >/dev/null

# until_true LIMIT COMMAND...: tries the command every hundredth of a second, for LIMIT seconds.
until_true() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < end)) || return 1
    sleep 0.01
  done
}
shown() { terminal capture-pane -p | grep -qF -- "$1"; }
ended() { ! kill -0 "$1" 2>/dev/null; }
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

failed=0
# measure NAME PROMPT KEY: runs NAME until PROMPT shows, watches it wait, then presses KEY.
measure() {
  local name=$1 prompt=$2 key=$3
  terminal new-session -d -x 100 -y 30 -e "PATH=$bin:$PATH" -e "QX_LINE=$QX_LINE" \
    -e "QX_DRIVE_C=$QX_DRIVE_C" "$bin/$name; sleep 60"
  until_true 20 shown "$prompt" || { echo "waiting: $name never showed '$prompt'" >&2; exit 1; }
  local pid
  pid=$(pgrep -n -x "$name" -P "$(terminal display -p '#{pane_pid}')")
  local before
  before=$(ticks "$pid")
  timeout -s INT "$seconds" strace -c -f -p "$pid" -o "$work/$name.strace" 2>"$work/$name.attach" ||
    true
  grep -q attached "$work/$name.attach" ||
    { echo "waiting: strace could not watch $name: $(cat "$work/$name.attach")" >&2; exit 1; }
  local used=$(($(ticks "$pid") - before))
  local calls
  calls=$(awk '$NF == "total" { print $(NF - 1) }' "$work/$name.strace")
  calls=${calls:-0}
  local start=$EPOCHREALTIME
  terminal send-keys "$key"
  until_true 10 ended "$pid" || { echo "waiting: $name did not end on $key" >&2; exit 1; }
  local took
  took=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.3f", b - a }')
  printf '%-9s waiting %s s: %s system calls, %s ticks of processor; ended %s s after %s\n' \
    "$name" "$seconds" "$calls" "$used" "$took" "$key"
  terminal kill-server 2>/dev/null || true
  if ((calls > 0 || used > 0)) || awk -v t="$took" 'BEGIN { exit !(t >= 1) }'; then
    failed=1
  fi
}

measure memview "Press any key to exit" x
measure codeshow "separated by periods" C-c
((failed == 0)) && echo ok || { echo "FAIL: a waiting program woke up, or was slow to end"; exit 1; }
