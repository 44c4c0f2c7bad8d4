// The pace of the QX on the keyboard line. Everything the QX sends towards the computer goes out in
// bursts: a byte takes kByteTime on the cable, a burst of n bytes is due n * kByteTime after the
// line is free, and bursts never overlap. A typed character is two key actions (press, release),
// each one burst, with kKeyGap of idle line before each. These figures let a test bench compute the
// floor that the line sets for a program's exchanges.
#pragma once

#include <chrono>
#include <cstddef>

#include "waveform/frame.h"

namespace qxsim {

using Micros = std::chrono::microseconds;

// Eleven bits at the 10 to 16.7 kHz clock of the keyboard line: about a millisecond a byte.
inline constexpr Micros kByteTime{1000};
// The clock the bits go at: 90 us a bit, 11.1 kHz, so that a frame from the QX fits in its byte
// time with the line idle a moment before the next. The waveform of the trace is drawn at it.
inline constexpr waveform::Timing kLineTiming{Micros{90}};
static_assert(waveform::frame_length(waveform::kFromDevice, kLineTiming) + waveform::kFrameGap <=
              kByteTime);
// Idle line between two key actions (a keyboard never sends two actions back to back).
inline constexpr Micros kKeyGap{500};
// The QX's firmware takes a moment over each byte before it answers, so its ACK is due later than
// the controller's own byte time: a PC that sends on without waiting puts its next byte on the line
// before the ACK of the last one has gone out.
inline constexpr Micros kQxTurnaround{500};
inline constexpr Micros kQxAckDue = kQxTurnaround + kByteTime;
// The keyboard behind the QX takes longer over its answers than the QX does, so a PC that does not
// wait for the ACK can put its next byte on the line before the keyboard has answered the last.
inline constexpr Micros kKeyboardTurnaround{7000};
inline constexpr Micros kKeyboardAckDue = kKeyboardTurnaround + kByteTime;
static_assert(kKeyboardAckDue == Micros{8000});
// A command whose next operand has not come within this time is abandoned, so the first byte of a
// later exchange is not taken as the operand of one that a program left half sent.
inline constexpr Micros kOperandTimeout{1000000};

// Bytes of one typed character: the key's make code, then F0 and the code; Shift (one byte) is
// pressed before the key and released (F0 12) after it.
constexpr std::size_t press_bytes(bool shift) { return shift ? 2 : 1; }
constexpr std::size_t release_bytes(bool shift) { return shift ? 4 : 2; }

// Line time of one typed character of a reply, from the moment the line is free: a gap and the
// press, a gap and the release.
constexpr Micros typing_time(bool shift) {
  return 2 * kKeyGap + static_cast<long>(press_bytes(shift) + release_bytes(shift)) * kByteTime;
}
static_assert(typing_time(false) == Micros{4000});
static_assert(typing_time(true) == Micros{7000});

}  // namespace qxsim
