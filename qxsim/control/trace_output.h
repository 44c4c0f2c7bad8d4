// The trace as its reader asked for it: lines, lines with their times, or a VCD waveform of the two
// wires, made piece by piece as the lines are read, so that a trace streams in any size.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <sstream>
#include <string>

#include "qxsim/control/command.h"
#include "qxsim/model/trace.h"
#include "waveform/vcd_writer.h"

namespace qxsim::control {

class TraceOutput {
 public:
  explicit TraceOutput(const ShowTrace& trace);

  // What to send for these lines (the first call also sends what starts a waveform).
  std::string lines(std::span<const TraceLine> lines);
  // What to send for `count` lines that were let go before they were read.
  std::string lost(std::size_t count);
  // What ends the trace.
  std::string end();

 private:
  std::string take();

  bool times_;
  std::ostringstream vcd_text_;
  std::unique_ptr<waveform::VcdWriter> vcd_;
  Micros last_{0};
};

}  // namespace qxsim::control
