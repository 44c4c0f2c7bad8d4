// A byte on the keyboard line as the two open-collector wires carry it. Both idle high; the device
// (the QX or a keyboard) always drives the clock. A frame from the device is eleven bits (start 0,
// eight data bits least significant first, odd parity, stop 1), each set on data while the clock is
// high and read by the computer as the clock falls. A frame from the computer starts with its
// request to send (clock held low, then data low, then the clock released); the device then clocks
// the bits in, and after the stop bit pulls data low for a twelfth clock: the ACK bit.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace waveform {

using Micros = std::chrono::microseconds;
using Nanos = std::chrono::nanoseconds;

// Who sent a frame, as the trace shows it: '>' the computer, '<' the device.
inline constexpr char kFromComputer = '>';
inline constexpr char kFromDevice = '<';

// What can be wrong with a frame on the wire. A frame carries a set of them.
enum class Fault : uint8_t {
  parity = 1,     // the parity bit makes the ones even
  no_stop = 2,    // the stop bit is 0
  no_ack = 4,     // the device left data high for the ACK bit, or gave no twelfth clock
  glitch = 8,     // a clock pulse too short to be one of the device's
  cut_short = 16  // the line went idle, or was taken, before the last bit
};

struct FaultName {
  Fault fault;
  std::string_view name;
};

inline constexpr std::array<FaultName, 5> kFaultNames{{
    {Fault::parity, "parity error"},
    {Fault::no_stop, "no stop bit"},
    {Fault::no_ack, "no ACK"},
    {Fault::glitch, "clock glitch"},
    {Fault::cut_short, "frame cut short"},
}};

using Faults = uint8_t;
constexpr Faults operator|(Faults set, Fault fault) { return set | static_cast<Faults>(fault); }
constexpr bool has(Faults set, Fault fault) { return (set & static_cast<Faults>(fault)) != 0; }
// "parity error, no ACK"; empty for none.
std::string describe(Faults faults);

// The pace of the wires. The device clocks at 10 to 16.7 kHz: a bit is 60 to 100 us.
struct Timing {
  Micros bit{90};
  Micros request_hold{100};  // the computer holds the clock low this long before it sends
};

// Bits of a frame as the clock's falling edges sample them: start, data, parity, stop (and the
// ACK bit, from the computer).
inline constexpr int kDeviceBits = 11;
inline constexpr int kComputerBits = 12;

constexpr bool odd_parity_bit(uint8_t byte) {
  int ones = 0;
  for (int i = 0; i < 8; ++i) ones += (byte >> i) & 1;
  return ones % 2 == 0;
}

// The computer lets the clock go this long after it has pulled data low; the device starts
// clocking half a bit later.
inline constexpr Micros kRequestSettle{10};
// The computer changes data this long after the clock falls; the device lets its ACK go this long
// after the last clock rises.
inline constexpr Micros kSetDelay{5};

// How long a frame keeps the line busy, from its first edge to its last.
constexpr Micros frame_length(char direction, const Timing& timing) {
  if (direction == kFromDevice) return kDeviceBits * timing.bit;
  return timing.request_hold + kRequestSettle + kComputerBits * timing.bit + kSetDelay;
}
// Idle line after a frame before the next can start.
inline constexpr Micros kFrameGap{5};

// One frame to draw: who sends it, its byte, when its first edge is, and the faults to draw it
// with (parity and no_ack; others are not drawn).
struct Drawn {
  char direction;
  uint8_t byte;
  Micros start;
  Faults faults = 0;
};

// A level of one wire from a moment on.
enum class Wire : uint8_t { clk, data };
struct Level {
  Micros at;
  Wire wire;
  bool high;
  bool operator==(const Level&) const = default;
};

// Appends the wires' changes through the frame to `out`, in time order, from idle (both high)
// back to idle.
void draw(const Drawn& frame, const Timing& timing, std::vector<Level>& out);

// One frame as read off the wires.
struct Frame {
  char direction;
  uint8_t byte;  // the bits that came, for a frame cut short
  Nanos start;   // its first edge: the start bit's fall, or the computer's clock pulled low
  Faults faults = 0;
  int bits = 0;  // how many bits came (of kDeviceBits or kComputerBits)
};

}  // namespace waveform
