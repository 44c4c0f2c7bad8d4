# shellcheck shell=bash
# Sourced by the benches: the floor of one RAM read on the line, from the simulator's pace
# (qxsim/model/pace.h). Sets byte, gap, ack, tick, read_line (the line time of a read, in
# microseconds) and read_cycle (a read with the library's pauses around it).
#
# With the QX's firmware revision unread, every RAM read pauses wait(1) before and after itself, and
# wait(1) lasts until the next tick of the hundredths clock. So the pause before a read begins just
# after a tick and lasts a whole hundredth; the read itself then takes its line time (two bytes
# acknowledged, two hex digits typed); the pause after it runs on to the next tick.
read_floor_pace=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/qxsim/model/pace.h

# A constant of pace.h in microseconds, e.g. "inline constexpr Micros kByteTime{1000};".
pace_us() {
  local value
  value=$(sed -n "s/^inline constexpr Micros $1{\([0-9]*\)};.*/\1/p" "$read_floor_pace")
  [[ -n $value ]] || { echo "${0##*/}: $1 not found in $read_floor_pace" >&2; exit 2; }
  echo "$value"
}
byte=$(pace_us kByteTime)
gap=$(pace_us kKeyGap)
ack=$(($(pace_us kQxTurnaround) + byte))
tick=10000  # one hundredth of a second
# A read: the ACKs of 0xAC and of the address, then the first digit pressed and released (one
# byte, then F0 and the code), then the second digit pressed, which completes the reply.
read_line=$((2 * ack + (gap + byte + gap + 2 * byte) + (gap + byte)))
# The pause before, a whole tick; the read; the pause after, to the tick that follows its end.
read_cycle=$((tick + (read_line / tick + 1) * tick))
