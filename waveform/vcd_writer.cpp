/*
 * Writes frames as VCD text: the header and both wires high at time 0, then each frame's changes
 * as draw() gives them, then the closing time. free_ keeps frames apart and written_ is the last
 * time printed.
 */
#include "waveform/vcd_writer.h"

#include <algorithm>

namespace waveform {

namespace {

// The identifiers of the two wires in the value changes.
constexpr char kClkId = '!';
constexpr char kDataId = '"';

}  // namespace

VcdWriter::VcdWriter(std::ostream& out, Timing timing) : out_(out), timing_(timing) {
  out_ << "$comment QX keyboard line: open-collector clock and data, high when idle $end\n"
          "$timescale 1 us $end\n"
          "$scope module keyboard_line $end\n"
          "$var wire 1 "
       << kClkId << " clk $end\n$var wire 1 " << kDataId
       << " data $end\n"
          "$upscope $end\n"
          "$enddefinitions $end\n"
          "#0 1"
       << kClkId << " 1" << kDataId << "\n";
}

void VcdWriter::frame(const Drawn& frame) {
  Drawn placed = frame;
  // A frame due too early waits until the line is free.
  placed.start = std::max(frame.start, free_);
  levels_.clear();
  draw(placed, timing_, levels_);
  for (const Level& level : levels_) {
    // Changes at one moment share a single time mark.
    if (level.at != written_) out_ << '#' << level.at.count() << ' ';
    written_ = level.at;
    out_ << (level.high ? '1' : '0') << (level.wire == Wire::clk ? kClkId : kDataId) << '\n';
  }
  // At 90 us a bit, a device frame from 0 gives 11 * 90 + 5 = 995.
  free_ = placed.start + frame_length(placed.direction, timing_) + kFrameGap;
}

void VcdWriter::finish(Micros at) {
  at = std::max(at, free_);
  if (at > written_) out_ << '#' << at.count() << '\n';
  out_.flush();
}

}  // namespace waveform
