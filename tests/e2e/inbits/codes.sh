# Sourced by the cases that read codes off sets of active inputs: codes INPUTS -- SET...: for each
# SET (the inputs made active, in one word), `inbits INPUTS` on a QX of its own with the case's
# options, side by side, and its exit code shown in the order of the sets, with the QX's COM STAT
# when INBITS left it other than 0. The runner's QX takes the first set.
source "$E2E_LIB/simulator.sh"
codes() {
  local inputs=() set n=0 line options=()
  while [[ $1 != -- ]]; do inputs+=("$1") && shift; done
  shift
  [[ -f $CASE_DIR/options ]] && read -r -a options <"$CASE_DIR/options"
  for set in "$@"; do
    n=$((n + 1))
    line=$QX_LINE
    if ((n > 1)); then
      line=$WORK/line.$n
      another_qx "$line" "${options[@]}" || return 1
    fi
    (
      export QX_LINE=$line
      for input in $set; do qxsim input "$input" on >/dev/null || exit 1; done
      inbits "${inputs[@]}"
      echo "active [$set]: exit $?"
      [[ $(qxsim peek 16) == "16 0" ]] || echo "COM STAT left: $(qxsim peek 16)"
    ) >"$WORK/code.$n" &
  done
  wait
  for ((set = 1; set <= n; set++)); do cat "$WORK/code.$set"; done
}
