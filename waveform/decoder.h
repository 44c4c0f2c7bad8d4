// Frames read off the two wires, as their levels change: who sent each (a frame that follows a
// request to send is the computer's), its byte, and what was wrong with it. It keeps no more than
// the frame under way, so a capture of any length streams through it.
#pragma once

#include <optional>

#include "waveform/frame.h"

namespace waveform {

class FrameDecoder {
 public:
  // The wires' levels after a change at `at` (times never go back). Returns the frame that this
  // change ended, if any.
  std::optional<Frame> change(Nanos at, bool clk, bool data);
  // The capture has ended at `at`: a frame still under way is returned, cut short.
  std::optional<Frame> finish(Nanos at);

  // A clock phase shorter than this is a glitch, no pulse of the device's.
  static constexpr Nanos kGlitch = std::chrono::microseconds(10);
  // The clock held low longer than this by the computer: it inhibits the device, or asks to send.
  static constexpr Nanos kInhibit = std::chrono::microseconds(60);
  // The clock still for this long within a frame (three of the slowest device's half bits): the
  // frame is over, cut short.
  static constexpr Nanos kStall = std::chrono::microseconds(150);
  // A device may take this long to start clocking after a request to send.
  static constexpr Nanos kRequestWait = std::chrono::milliseconds(15);

 private:
  enum class State { idle, held, request, frame };

  std::optional<Frame> end(Faults faults);
  // The frame under way, when the wires have been still too long for it by `at`, or have ended.
  std::optional<Frame> stalled(Nanos at, bool ended);
  void begin(char direction, Nanos start);
  void sample(bool bit);
  int wanted() const { return frame_.direction == kFromDevice ? kDeviceBits : kComputerBits; }

  State state_ = State::idle;
  bool clk_ = true;
  bool data_ = true;
  Nanos last_{0};                // the last change
  Nanos clk_since_{0};           // when the clock took its level
  std::optional<bool> pending_;  // data as the clock fell, taken once the pulse proves no glitch
  bool merge_ = false;           // the clock fell again within a glitch: the same pulse
  Frame frame_{};
  uint16_t bits_ = 0;
};

}  // namespace waveform
