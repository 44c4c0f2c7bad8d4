# Run by the key table cases: CODESHOW shows each key action of the table, pressed on the keyboard
# behind the QX, and Esc ends it.
source "$E2E_LIB/wait.sh"
codeshow &
shown=$!
wait_for in_ascii_mode || exit 1
qxsim key 1C F0 1C        # A
qxsim key E0 14 E0 F0 14  # right Ctrl
qxsim key 5A F0 5A        # Enter
qxsim key E0 5A E0 F0 5A  # keypad Enter
qxsim key E0 12 E0 7C     # Print Screen
qxsim key E1
qxsim key 76              # Esc
wait "$shown"
code=$?
echo
echo "exit $code"
