#!/usr/bin/env bash
# Runs memview with these arguments, presses a key on the keyboard behind the QX once the closing
# prompt is shown, prints what memview wrote and ends with its exit code.
set -u
out=$WORK/memview.out
memview "$@" >"$out" 2>"$WORK/memview.err" &
program=$!
trap 'kill "$program" 2>/dev/null' EXIT
for _ in $(seq 400); do
  grep -qF "Press any key to exit" "$out" && break
  sleep 0.05
done
qxsim type x
wait "$program"
code=$?
trap - EXIT
cat "$out"
exit "$code"
