#!/usr/bin/env bash
# Plays the user of linktest against the runner's simulator: waits for each prompt, looks at the
# keyboard's LEDs in `qxsim status` and answers with a key pressed on the keyboard behind the QX.
#   play_user.sh honest|no [LINKTEST ARGUMENTS...]
# An honest user says yes when the LEDs show what the prompt asks about; "no" says no at once.
# Prints what the user saw, linktest's output and exit code, and the bytes the PC sent.
set -u
mode=$1
shift

out=$WORK/linktest.out
: >"$out"
linktest "$@" >"$out" 2>"$WORK/linktest.err" &
program=$!
trap 'kill "$program" 2>/dev/null' EXIT

source "$E2E_LIB/wait.sh"
prompt_shown() { grep -qF "$1" "$out"; }
one_shown() {  # TEXT...
  for text in "$@"; do prompt_shown "$text" && return 0; done
  return 1
}
wait_for_prompt() {  # TEXT...: waits until one of them is on the screen
  wait_for one_shown "$@" && return 0
  cat "$out" "$WORK/linktest.err"
  exit 1
}
# The LEDs once the program waits for the answer, as a user would look up at them.
leds() {
  wait_for waiting_for_key "$program" >&2
  qxsim status | sed -n 's/^LEDs: //p'
}
# A user reads the prompt before pressing a key; one pressed at the very moment it appears may come
# before the program has dropped what was typed ahead, and go with it.
press() {
  wait_for waiting_for_key "$program" >&2
  qxsim type "$1"
}
all_on() { [[ $1 == *Num* && $1 == *Caps* && $1 == *Scroll* ]]; }

second_question="Press 'Y' if all the keyboard leds are off"
last_prompt="Press any key to end the test."

wait_for_prompt "Press any key to continue."
press x

wait_for_prompt "Press 'Y' if all the keyboard leds are on"
seen=$(leds)
echo "LEDs at the first question: $seen"
if [[ $mode == honest ]] && all_on "$seen"; then press y; else press n; fi

wait_for_prompt "$second_question" "$last_prompt"
if prompt_shown "$second_question"; then
  seen=$(leds)
  echo "LEDs at the second question: $seen"
  if [[ $seen == off ]]; then press Y; else press n; fi
fi

wait_for_prompt "$last_prompt"
press x
wait "$program"
code=$?
trap - EXIT

echo "--- linktest, exit $code:"
cat "$out"
echo
echo "--- sent to the QX:"
qxsim trace --since-reset | grep '^>' | cut -c1-4
exit "$code"
