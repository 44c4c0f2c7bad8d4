#!/usr/bin/env bash
# The waveform of the line at scale, against a private simulator, and its figures:
#   - exporting a trace of 200,000 lines (qxsim trace --vcd) and decoding it back (qxsim decode)
#     each take at most 2 s;
#   - decoding a capture of ten minutes of traffic at 1 MHz keeps its resident memory under 50 MB.
#
#   bench/waveform.sh [BIN_FOLDER]     (default: build/bin of this tree)
#
# The trace is filled by a client that holds the line and puts RAM writes on it as fast as the
# socket takes them (the QX answers what its buffer holds), then to the line by keys pressed on the
# keyboard behind the QX. The capture is a MEMVIEW dump's
# waveform over and over, back to back, for ten minutes of line time.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build/bin}
[[ -x $bin/qxsim && -x $bin/memview ]] || { echo "waveform: no $bin/qxsim (build first)" >&2; exit 2; }

source "$root/bench/private_simulator.sh"
failed=0

# Seconds a command takes, to the millisecond.
timed() {  # OUT_FILE COMMAND...
  local start end
  start=$(date +%s%N)
  "${@:2}" >"$1"
  end=$(date +%s%N)
  echo "$(((end - start) / 1000000))"
}
within() {  # WHAT MILLISECONDS LIMIT_MS
  local verdict=ok
  (($2 <= $3)) || { verdict="TOO SLOW (limit $(($3 / 1000)) s)"; failed=1; }
  printf '%-48s %6d ms  %s\n' "$1" "$2" "$verdict"
}

# ---- A trace of 200,000 lines.
python3 - "$QX_LINE" <<'PY'
import json, socket, sys
line = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
line.connect(sys.argv[1])
line.sendall(b'{"line": true}\n')
answer = b''
while not answer.endswith(b'\n'):
    answer += line.recv(1)
assert json.loads(answer)['ok'], answer
frames = bytearray()
for n in range(47500):
    for byte in (0xAD, 29, (n >> 4) & 0x0F, n & 0x0F):
        frames += bytes((ord('P'), 1, byte))
line.setblocking(False)
sent = 0
while sent < len(frames):
    try:
        sent += line.send(frames[sent:sent + 65536])
    except BlockingIOError:
        pass
    try:
        line.recv(65536)
    except BlockingIOError:
        pass
line.close()
PY
"$bin/qxsim" settle
count() { "$bin/qxsim" trace | wc -l; }
while (($(count) < 200000)); do
  "$bin/qxsim" key $(yes 1C | head -n $((200000 - $(count) < 1000 ? 200000 - $(count) : 1000)))
  "$bin/qxsim" settle
done
"$bin/qxsim" trace >"$work/trace"
ms=$(timed /dev/null "$bin/qxsim" trace --vcd "$work/trace.vcd")
within "export of 200,000 lines (qxsim trace --vcd)" "$ms" 2000
ms=$(timed "$work/decoded" "$bin/qxsim" decode "$work/trace.vcd")
within "decode of them (qxsim decode)" "$ms" 2000
lines=$(grep -vc '^\*' "$work/trace")
decoded=$(wc -l <"$work/decoded")
echo "  $(wc -l <"$work/trace") lines, $lines bytes in the trace, $decoded lines decoded, $(du -m "$work/trace.vcd" | cut -f1) MB of VCD"
if ((decoded != lines)); then
  echo "  DECODED $decoded LINES OF $lines"
  failed=1
fi

# ---- Ten minutes of line time at 1 MHz.
"$bin/qxsim" reset
"$bin/memview" >"$work/memview" 2>&1 &
memview=$!
until grep -q 'Press any key to exit' "$work/memview"; do sleep 0.2; done
"$bin/qxsim" type x
wait "$memview" || true
"$bin/qxsim" trace --since-reset --vcd "$work/dump.vcd"
# The dump's frames, from its first, again and again, each time a millisecond after the last.
awk -v total=600000000 '
  header && /^#0 / { print "$comment ten minutes of MEMVIEW dumps, back to back $end"; print; header = 0; next }
  header { print; next }
  /^#/ { split($0, w, " "); t = substr(w[1], 2) + 0; if (n == 0) first = t
         times[n] = t - first; rest[n++] = substr($0, length(w[1]) + 2); next }
  { times[n] = -1; rest[n++] = $0 }
  END {
    span = times[n - 1] + 1000
    for (offset = 0; offset + span <= total; offset += span)
      for (i = 0; i < n; i++)
        if (times[i] >= 0) print "#" times[i] + offset (rest[i] == "" ? "" : " " rest[i])
        else print rest[i]
  }' header=1 "$work/dump.vcd" >"$work/capture.vcd"
/usr/bin/time -f '%M' -o "$work/rss" "$bin/qxsim" decode "$work/capture.vcd" | wc -l >"$work/count"
rss_kb=$(tail -n 1 "$work/rss")
verdict=ok
((rss_kb < 50 * 1024)) || { verdict="TOO MUCH (limit 50 MB)"; failed=1; }
printf '%-48s %6d KB  %s\n' "decode of 10 minutes at 1 MHz: resident memory" "$rss_kb" "$verdict"
echo "  $(du -m "$work/capture.vcd" | cut -f1) MB of VCD, $(cat "$work/count") lines decoded"
exit "$failed"
