# Sourced by the waveform cases: the simulator's trace exported as the waveform of the line's two
# wires, and read back three ways, each compared with the trace byte for byte, in order:
#   1. by sigrok's own ps2 decoder (its bytes, both directions),
#   2. by qxsim decode (the trace's own lines, with their times),
#   3. by the suite's sigrok decoder, qx (each byte with its direction, the QX's commands named).

if ! command -v sigrok-cli >/dev/null; then
  echo "sigrok-cli is not installed (apt-get install sigrok-cli)" >&2
  exit 77
fi

# The suite's decoder as built, where sigrok-cli finds it.
SIGROKDECODE_DIR=$(cd "$(dirname "$(command -v qxsim)")/../sigrok/decoders" && pwd)
export SIGROKDECODE_DIR

# The QX's own commands, as the trace names them.
qx_commands='(high RAM write|RAM write|RAM read|EEPROM read|revision read|input state read)'

# sigrok's ps2 decoder (libsigrokdecode 0.5.3) emits a frame only at a twelfth falling clock edge.
# A frame from the device has eleven, so it takes the next frame's first edge as its twelfth and
# reads every frame after it out of step (1C F0 1C gives 1c f8), and the last frame from the
# device, with no edge after it, is never shown (the case stock_ps2_decoder shows both with the
# smallest waveforms). A frame from the PC has twelve, its ACK bit the twelfth. For that decoder
# only, each frame from the device gets one clock pulse more after its stop bit, which is no part
# of it; the bits of every frame are left as they are.
twelfth_clock() {  # < VCD > VCD
  awk '
    function put(t, text) { if (t != now) { print "#" t; now = t } print text }
    /^#/ { split($0, w, " "); t = substr(w[1], 2) + 0
           if (pad && t > rise + 6) { put(rise + 3, "0!"); put(rise + 6, "1!"); pad = 0 }
           now = t; print w[1]; for (i = 2; i in w; i++) value(w[i]); next }
    { value($0) }
    function value(v) {
      print v
      if (v == "0\"" ) { if (clk && !started) { device = 1; falls = 0; started = 1 } data = 0 }
      if (v == "1\"") data = 1
      if (v == "0!") { if (!started && data) { device = 0; started = 1; falls = -1 } falls++; clk = 0 }
      if (v == "1!") { clk = 1; if (started && device && falls == 11) { pad = 1; rise = now; started = 0 }
                       else if (started && !device && falls == 12) started = 0 }
    }
    BEGIN { clk = 1; data = 1 }
    END { if (pad) { put(rise + 3, "0!"); put(rise + 6, "1!") } }'
}

# check_waveform [SED]: once the QX has sent all it had (so that the trace and its waveform hold
# the same), runs the three comparisons on the trace. SED, when given (a sed script), turns what
# only the QX knows and the line cannot show (a fault's cause, a value never typed) into what the
# line shows; qxsim decode must print the trace as SED leaves it.
check_waveform() {
  local status=0 decoders=()
  qxsim settle >/dev/null || return 1
  qxsim trace --times | grep -v '^ *[0-9.]* \*' >"$WORK/trace" || return 1
  qxsim trace --vcd "$WORK/line.vcd" || return 1
  [[ -s $WORK/trace ]] || { echo "the trace is empty" >&2; return 1; }
  awk '{ print $3 }' "$WORK/trace" >"$WORK/trace.bytes"
  awk '{ print $2, $3 }' "$WORK/trace" >"$WORK/trace.frames"

  # The two runs of sigrok, each its Python decoder over the whole capture, go side by side; the qx
  # decoder gives its frames and their meanings in one run.
  twelfth_clock <"$WORK/line.vcd" >"$WORK/padded.vcd"
  sigrok-cli -I vcd -i "$WORK/padded.vcd" -P ps2 -A ps2=word |
    sed -n 's/^ps2-1: Data: //p' | tr a-f A-F >"$WORK/ps2.bytes" &
  decoders+=($!)
  sigrok-cli -I vcd -i "$WORK/line.vcd" -P qx -A qx=computer:device:meaning | sed 's/^qx-1: //' \
    >"$WORK/qx.lines" &
  decoders+=($!)
  sed -e "${1:-}" "$WORK/trace" >"$WORK/on_the_line"
  qxsim decode "$WORK/line.vcd" >"$WORK/decoded" || status=1
  wait "${decoders[@]}"
  # A frame's line is its direction and byte alone; its meaning's line has the meaning after them.
  grep -E '^[<>] ..$' "$WORK/qx.lines" >"$WORK/qx.frames"
  grep -oE "^[<>] [0-9A-F]{2} $qx_commands" "$WORK/qx.lines" >"$WORK/qx.commands"

  diff -u --label trace --label "sigrok ps2" "$WORK/trace.bytes" "$WORK/ps2.bytes" >&2 || status=1
  diff -u --label "trace, as the line shows it" --label "qxsim decode" "$WORK/on_the_line" \
    "$WORK/decoded" >&2 || status=1
  diff -u --label trace --label "sigrok qx" "$WORK/trace.frames" "$WORK/qx.frames" >&2 || status=1
  grep -oE "[<>] [0-9A-F]{2} $qx_commands" "$WORK/on_the_line" >"$WORK/trace.commands"
  [[ -s $WORK/trace.commands ]] || { echo "no command of the QX's in the trace" >&2; status=1; }
  diff -u --label trace --label "sigrok qx" "$WORK/trace.commands" "$WORK/qx.commands" >&2 || status=1
  return "$status"
}
