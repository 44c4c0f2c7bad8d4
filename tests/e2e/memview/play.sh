#!/usr/bin/env bash
# Runs memview with these arguments, presses a key on the keyboard behind the QX once the closing
# prompt is shown, prints what memview wrote and ends with its exit code.
set -u
source "$E2E_LIB/wait.sh"
out=$WORK/memview.out
# Emptied first: the prompt of a run before must not pass for this one's before it starts.
: >"$out"
memview "$@" >"$out" 2>"$WORK/memview.err" &
program=$!
trap 'kill "$program" 2>/dev/null' EXIT
wait_for file_has "$out" "Press any key to exit"
qxsim type x
wait "$program"
code=$?
trap - EXIT
cat "$out"
exit "$code"
