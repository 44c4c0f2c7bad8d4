# Sourced by the cases: a terminal of its own, in tmux, for a program to run in as the user's.
source "$(dirname "${BASH_SOURCE[0]}")/wait_for.sh"
export TERM=xterm
terminal() { tmux -L "qx-e2e-$$" "$@"; }
terminal new-session -d -x 100 -y 30 -e "PATH=$PATH" -e "QX_LINE=$QX_LINE" "bash --norc --noprofile"
trap 'terminal kill-server 2>/dev/null' EXIT
pane_tty=$(terminal display -p '#{pane_tty}')
screen() { terminal capture-pane -p >"$WORK/screen"; }
wait_on_screen() {  # TEXT
  for _ in $(seq 100); do
    screen
    grep -qF -- "$1" "$WORK/screen" && return 0
    sleep 0.05
  done
  echo "the screen never showed: $1"
  cat "$WORK/screen"
  return 1
}
# Waits until the shell shows its prompt, so that its terminal mode is set (to compare with later).
wait_for_prompt() {
  for _ in $(seq 100); do
    screen
    grep -qE '[#$] *$' "$WORK/screen" && { sleep 0.1; return 0; }
    sleep 0.05
  done
  echo "the shell never showed its prompt"
  return 1
}
