#include "waveform/decoder.h"

#include <algorithm>
#include <utility>

namespace waveform {

std::optional<Frame> FrameDecoder::change(Nanos at, bool clk, bool data) {
  std::optional<Frame> out = stalled(at, false);
  const bool data_fell = data_ && !data;
  const bool clk_fell = clk_ && !clk;
  const bool clk_rose = !clk_ && clk;
  // How long the clock had its level before this change.
  const Nanos phase = at - clk_since_;
  data_ = data;
  last_ = at;
  if (clk != clk_) {
    clk_ = clk;
    clk_since_ = at;
  }
  switch (state_) {
    case State::idle:
      if (data_fell && clk) {
        begin(kFromDevice, at);  // the device sets its start bit while the clock is high
      } else if (clk_fell && data) {
        state_ = State::held;
      } else if (clk_fell) {
        // Data was low already (the capture began in a frame, or the device set both at once).
        begin(kFromDevice, at);
        pending_ = false;
      }
      break;
    case State::held:  // the computer holds the clock low: an inhibit, unless data follows
      if (data_fell && !clk) {
        state_ = State::request;
      } else if (clk_rose) {
        state_ = State::idle;
      }
      break;
    case State::request:  // clock and data low: the device clocks once the clock is let go
      if (clk_rose) {
        begin(kFromComputer, at - phase);
      } else if (!data_fell && data) {
        state_ = clk ? State::idle : State::held;  // the computer gave up its request
      }
      break;
    case State::frame:
      if (data_fell && !clk && frame_.direction == kFromDevice && phase > kInhibit) {
        // The computer has taken the line from the device, to send.
        out = end(Faults{} | Fault::cut_short);
        state_ = State::request;
      } else if (clk_fell) {
        if (phase < kGlitch && !pending_) {
          frame_.faults = frame_.faults | Fault::glitch;  // the clock came up for a moment only
          merge_ = true;
        } else {
          pending_ = data;
        }
      } else if (clk_rose) {
        if (frame_.direction == kFromDevice && phase > kInhibit) {
          out = end(Faults{} | Fault::cut_short);  // the computer held the clock: it inhibits
        } else if (merge_) {
          merge_ = false;
        } else if (phase < kGlitch) {
          frame_.faults = frame_.faults | Fault::glitch;
          pending_.reset();
        } else if (pending_) {
          sample(*std::exchange(pending_, std::nullopt));
          if (frame_.bits == wanted()) out = end(0);
        }
      }
      break;
  }
  return out;
}

std::optional<Frame> FrameDecoder::finish(Nanos at) { return stalled(at, true); }

std::optional<Frame> FrameDecoder::stalled(Nanos at, bool ended) {
  if (state_ == State::request && (ended || at - last_ > kRequestWait)) {
    begin(kFromComputer, clk_since_);
    return end(Faults{} | Fault::cut_short);  // a request to send that the device never took
  }
  // The clock's last edge, or the start bit before the first.
  Nanos still_since = std::max(clk_since_, frame_.start);
  if (state_ != State::frame || (!ended && at - still_since <= kStall)) return std::nullopt;
  // A frame from the computer that got all but its ACK bit is whole, unacknowledged.
  if (frame_.direction == kFromComputer && frame_.bits == kComputerBits - 1)
    return end(Faults{} | Fault::no_ack);
  return end(Faults{} | Fault::cut_short);
}

void FrameDecoder::begin(char direction, Nanos start) {
  state_ = State::frame;
  frame_ = {direction, 0, start, 0, 0};
  bits_ = 0;
  pending_.reset();
  merge_ = false;
}

void FrameDecoder::sample(bool bit) {
  if (bit) bits_ |= static_cast<uint16_t>(1u << frame_.bits);
  ++frame_.bits;
}

std::optional<Frame> FrameDecoder::end(Faults faults) {
  Frame frame = frame_;
  frame.faults = frame.faults | faults;
  frame.byte = static_cast<uint8_t>(bits_ >> 1);
  bool whole = frame.bits == wanted() || has(faults, Fault::no_ack);
  if (whole) {
    bool parity = (bits_ >> 9) & 1;
    if (parity != odd_parity_bit(frame.byte)) frame.faults = frame.faults | Fault::parity;
    if (!((bits_ >> 10) & 1)) frame.faults = frame.faults | Fault::no_stop;
    if (frame.bits == kComputerBits && ((bits_ >> 11) & 1))
      frame.faults = frame.faults | Fault::no_ack;
  }
  state_ = State::idle;
  pending_.reset();
  merge_ = false;
  return frame;
}

}  // namespace waveform
