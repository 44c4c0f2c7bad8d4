// Frames drawn on the two wires and read back, for the waveform tests.
#pragma once

#include <gmock/gmock.h>

#include <vector>

#include "waveform/decoder.h"
#include "waveform/frame.h"
#include "waveform/vcd_reader.h"

namespace wavetest {

using namespace waveform;
using namespace std::chrono_literals;

// A frame with this direction, byte, start and faults.
inline auto is_frame(char direction, uint8_t byte, Nanos start, Faults faults = 0) {
  return ::testing::AllOf(
      ::testing::Field(&Frame::direction, direction), ::testing::Field(&Frame::byte, byte),
      ::testing::Field(&Frame::start, start), ::testing::Field(&Frame::faults, faults));
}

// The wires' levels through the frames, one change at a time.
inline std::vector<Change> changes(const std::vector<Level>& levels) {
  std::vector<Change> out;
  bool clk = true, data = true;
  for (const Level& level : levels) {
    (level.wire == Wire::clk ? clk : data) = level.high;
    out.push_back({level.at, clk, data});
  }
  return out;
}

inline std::vector<Level> drawn(const std::vector<Drawn>& frames, Timing timing = {}) {
  std::vector<Level> levels;
  for (const Drawn& frame : frames) draw(frame, timing, levels);
  return levels;
}

// Every frame the decoder reads from these changes, to the end of the capture at `end`.
inline std::vector<Frame> decoded(const std::vector<Change>& changes, Nanos end) {
  FrameDecoder decoder;
  std::vector<Frame> frames;
  for (const Change& change : changes) {
    if (auto frame = decoder.change(change.at, change.clk, change.data)) frames.push_back(*frame);
  }
  if (auto frame = decoder.finish(end)) frames.push_back(*frame);
  return frames;
}

}  // namespace wavetest
