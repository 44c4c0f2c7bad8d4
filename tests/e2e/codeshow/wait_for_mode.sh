# Sourced by the cases: waits until CODESHOW has put the QX into ASCII output mode (COM STAT 16),
# so that keys pressed from then on reach it as hex digits.
wait_for_mode() {
  for _ in $(seq 200); do
    [[ $(qxsim peek 16) == "16 16" ]] && return 0
    sleep 0.05
  done
  echo "the QX never went into ASCII output mode"
  return 1
}
