// The keyboard line as a VCD waveform: the wires `clk` and `data` at a 1 us timescale, both idle
// high from time 0, each frame drawn as the wires carry it.
#pragma once

#include <ostream>
#include <vector>

#include "waveform/frame.h"

namespace waveform {

class VcdWriter {
 public:
  // Writes the header and the idle line at time 0.
  explicit VcdWriter(std::ostream& out, Timing timing = {});

  // Draws one frame. Frames come in time order and do not overlap: one that starts before the
  // line is free is drawn as soon as it is.
  void frame(const Drawn& frame);
  // Ends the waveform at `at` (or where the last frame ended, if later), so that a viewer shows
  // the line to there.
  void finish(Micros at);

 private:
  std::ostream& out_;
  Timing timing_;
  std::vector<Level> levels_;
  Micros free_{0};     // when the line is idle again
  Micros written_{0};  // the last time written
};

}  // namespace waveform
