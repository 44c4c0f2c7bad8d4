# Sourced by the cases ("$E2E_LIB/terminal.sh"): a terminal of its own, in tmux, for a program to
# run in as the user's. It is terminal_columns by terminal_rows (100 by 30 unless set before), its
# shell has the case's PATH, QX_LINE, QX_DRIVE_C and pace, and it goes when the case ends.
source "$E2E_LIB/wait.sh"
export TERM=xterm
terminal() { tmux -L "qx-e2e-$$" "$@"; }
terminal new-session -d -x "${terminal_columns:-100}" -y "${terminal_rows:-30}" -e "PATH=$PATH" \
  -e "QX_LINE=$QX_LINE" -e "QX_DRIVE_C=$QX_DRIVE_C" -e "QX_TEST_PACE=${QX_TEST_PACE:-1}" \
  "bash --norc --noprofile"
trap 'terminal kill-server 2>/dev/null' EXIT
pane_tty=$(terminal display -p '#{pane_tty}')
screen() { terminal capture-pane -p >"$WORK/screen"; }

on_screen() { screen && file_has "$WORK/screen" "$1"; }  # TEXT
wait_on_screen() {  # TEXT
  wait_for on_screen "$1" && return 0
  cat "$WORK/screen"
  return 1
}
# Waits until the shell shows its prompt and its line editor has the terminal (no canonical input),
# so that the terminal's mode is the shell's own, to compare with later.
prompt_shown() { screen && grep -qE '[#$] *$' "$WORK/screen"; }
line_editing() { stty -a -F "$pane_tty" | grep -qw -- -icanon; }
wait_for_prompt() { wait_for prompt_shown && wait_for line_editing; }
# The terminal's mode once the shell's line editor has it back: the line that says a program ended
# shows while the shell still runs that command, in the mode commands run in, so a mode read at
# once may be that one rather than the editor's, which the mode read before the program is.
shell_mode() { wait_for line_editing >&2 && stty -g -F "$pane_tty"; }
