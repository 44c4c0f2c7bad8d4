#include "waveform/frame.h"

namespace waveform {

namespace {

// The eleven bits of a frame, start first; the parity bit flipped when it is to be wrong.
std::array<bool, kDeviceBits> frame_bits(uint8_t byte, bool bad_parity) {
  std::array<bool, kDeviceBits> bits{};
  bits[0] = false;
  for (int i = 0; i < 8; ++i) bits[1 + i] = (byte >> i) & 1;
  bits[9] = odd_parity_bit(byte) != bad_parity;
  bits[10] = true;
  return bits;
}

}  // namespace

std::string describe(Faults faults) {
  std::string text;
  for (const auto& [fault, name] : kFaultNames) {
    if (!has(faults, fault)) continue;
    if (!text.empty()) text += ", ";
    text += name;
  }
  return text;
}

void draw(const Drawn& frame, const Timing& timing, std::vector<Level>& out) {
  const Micros bit = timing.bit;
  auto bits = frame_bits(frame.byte, has(frame.faults, Fault::parity));
  Micros t = frame.start;
  if (frame.direction == kFromDevice) {
    // The device sets each bit while the clock is high, then pulls the clock low for half a bit.
    bool data = true;
    for (bool b : bits) {
      if (b != data) out.push_back({t, Wire::data, b});
      data = b;
      out.push_back({t + bit / 4, Wire::clk, false});
      out.push_back({t + bit * 3 / 4, Wire::clk, true});
      t += bit;
    }
    return;
  }
  // The request to send: the start bit is data pulled low under the held clock.
  out.push_back({t, Wire::clk, false});
  t += timing.request_hold;
  out.push_back({t, Wire::data, false});
  t += kRequestSettle;
  out.push_back({t, Wire::clk, true});
  Micros fall = t + bit / 2;
  // The computer puts the next bit on data just after each falling edge; the device reads it as
  // the clock rises, and the falling edges see start, data, parity and stop in turn.
  bool data = false;
  for (int k = 0; k < kComputerBits; ++k) {
    out.push_back({fall, Wire::clk, false});
    if (k + 1 < kDeviceBits && bits[k + 1] != data) {
      data = bits[k + 1];
      out.push_back({fall + kSetDelay, Wire::data, data});
    }
    out.push_back({fall + bit / 2, Wire::clk, true});
    // With the stop bit read, the device pulls data low for the ACK bit while the clock is high.
    if (k == kDeviceBits - 1 && !has(frame.faults, Fault::no_ack)) {
      out.push_back({fall + bit * 3 / 4, Wire::data, false});
      data = false;
    }
    fall += bit;
  }
  if (!data) out.push_back({fall - bit / 2 + kSetDelay, Wire::data, true});
}

}  // namespace waveform
