# Run by the key table cases: CODESHOW shows each key action of the table, pressed on the keyboard
# behind the QX, and Esc ends it.
source "$E2E_LIB/wait.sh"
codeshow &
shown=$!
wait_for in_ascii_mode || exit 1
# Each key once CODESHOW has taken all of the one before: the QX types six characters for a key at
# most, and the BIOS buffer holds 15, so a CODESHOW that a loaded machine holds up loses none.
press() {  # SET-2 BYTES...
  qxsim key "$@"
  qxsim settle
  wait_for waiting_for_key "$shown" || exit 1
}
press 1C F0 1C        # A
press E0 14 E0 F0 14  # right Ctrl
press 5A F0 5A        # Enter
press E0 5A E0 F0 5A  # keypad Enter
press E0 12 E0 7C     # Print Screen
press E1
qxsim key 76          # Esc
wait "$shown"
code=$?
echo
echo "exit $code"
