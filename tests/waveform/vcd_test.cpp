// VCD waveforms of the line: written, read back at any timescale, and refused when they are none.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "waveform/vcd_reader.h"
#include "waveform/vcd_writer.h"
#include "wires.h"

namespace {

using namespace wavetest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Reads until next() has no more changes; a VcdError on the way passes through to the test.
std::vector<Change> read_all(VcdReader& reader) {
  std::vector<Change> out;
  while (auto change = reader.next()) out.push_back(*change);
  return out;
}

std::vector<Frame> frames_of(const std::string& vcd, const WireNames& names = {}) {
  std::istringstream in(vcd);
  VcdReader reader(in, names);
  auto wires = read_all(reader);
  // end() is asked for only after read_all has gone through the whole capture. The added second
  // puts the decoder's finish well past the last edge.
  return decoded(wires, reader.end() + 1s);
}

TEST(VcdWriter, WhatItDrawsReadsBackFrameForFrame) {
  std::ostringstream out;
  VcdWriter writer(out);
  writer.frame({'>', 0xAC, 100us});
  writer.frame({'<', 0xFA, 1400us});
  writer.frame({'<', 0x16, 3000us});
  writer.frame({'<', 0xF0, 4000us});
  writer.finish(10000us);
  EXPECT_THAT(out.str(), HasSubstr("$timescale 1 us $end"));
  EXPECT_THAT(frames_of(out.str()),
              ElementsAre(is_frame('>', 0xAC, 100us), is_frame('<', 0xFA, 1400us),
                          is_frame('<', 0x16, 3000us), is_frame('<', 0xF0, 4000us)));
}

TEST(VcdWriter, AFrameDueWhileTheLineIsBusyWaitsForIt) {
  std::ostringstream out;
  VcdWriter writer(out);
  writer.frame({'>', 0xAD, 0us});
  writer.frame({'<', 0xFA, 500us});  // the computer's frame is still on the line
  // The time given here lies before the end of both frames, yet both must still come out whole.
  writer.finish(0us);
  auto frames = frames_of(out.str());
  ASSERT_EQ(frames.size(), 2u);
  // The second frame was due at 500 us but starts where the first one, begun at 0, has run its
  // length and the gap has passed.
  EXPECT_EQ(frames[1].start, frame_length('>', {}) + kFrameGap);
}

// A capture as an analyser's software writes it: other signals first, another timescale, time
// and values on one line.
constexpr const char* kCapture =
    "$date today $end\n$version analyser $end\n$comment\n  two probes\n$end\n"
    "$timescale 100 ns $end\n$scope module capture $end\n"
    "$var wire 8 # bus $end\n$var wire 1 ! KCLK $end\n$var wire 1 \" KDAT $end\n"
    "$upscope $end\n$enddefinitions $end\n"
    "#0 1! 1\" b00000000 #\n";

// Levels are in microseconds and kCapture counts in units of 100 ns, hence the factor of ten: a
// level at 20 us is written at #200. '!' and '"' are the codes kCapture declares for KCLK and
// KDAT.
std::string capture_of(const std::vector<Drawn>& frames) {
  std::string vcd = kCapture;
  for (const Level& level : drawn(frames)) {
    vcd += "#" + std::to_string(level.at.count() * 10) + " " + (level.high ? "1" : "0") +
           (level.wire == Wire::clk ? "!" : "\"") + "\n";
  }
  return vcd;
}

// The eight-bit bus is declared first and has a value of its own at #0, so the reader must pass
// over both to find the clock and then the data.
TEST(VcdReader, AnyTimescaleAndTheFirstTwoOneBitWires) {
  EXPECT_THAT(frames_of(capture_of({{'<', 0x45, 20us}, {'>', 0xFF, 2000us}})),
              ElementsAre(is_frame('<', 0x45, 20us), is_frame('>', 0xFF, 2000us)));
}

TEST(VcdReader, WiresChosenByName) {
  // With clock and data named the other way round, the frames read are no frames.
  std::string vcd = capture_of({{'<', 0x45, 20us}});
  EXPECT_THAT(frames_of(vcd, {"KCLK", "KDAT"}), ElementsAre(is_frame('<', 0x45, 20us)));
  EXPECT_THAT(frames_of(vcd, {"KDAT", "KCLK"}),
              ::testing::Not(ElementsAre(is_frame('<', 0x45, 20us))));
}

// Five value changes make four entries: clk falls at 5, data falls at 6 through a vector value,
// data rises at 7 on z, x at 8 adds nothing, and clk rises at 9. The 0a inside the comment must
// not count as a change, while #10 moves the end although no wire changes there.
TEST(VcdReader, ScalarsVectorsAndReleasedWires) {
  std::istringstream in(
      "$timescale 1ns $end $var wire 1 a clk $end $var wire 1 b data $end $enddefinitions $end\n"
      "#5 0a #6 b0 b #7 zb #8 xa #9 1a #10 $dumpoff $end $comment 0a $end");
  VcdReader reader(in);
  auto wires = read_all(reader);
  ASSERT_EQ(wires.size(), 4u);
  EXPECT_EQ(wires[0].at, 5ns);
  EXPECT_FALSE(wires[1].data);
  EXPECT_TRUE(wires[2].data);   // z: let go, and pulled up
  EXPECT_EQ(wires[3].at, 9ns);  // x leaves the level as it was
  EXPECT_EQ(reader.end(), 10ns);
}

TEST(VcdReader, RefusesWhatIsNoCaptureOfTheLine) {
  // `says` is a fragment the error message must contain, not the whole of it.
  struct Case {
    const char* vcd;
    WireNames names;
    const char* says;
  };
  const std::string two = "$var wire 1 a c $end $var wire 1 b d $end ";
  const Case cases[] = {
      {"", {}, "ends before $enddefinitions"},
      {"$timescale 3 us $end $enddefinitions $end", {}, "$timescale \"3us\""},
      {"$var wire 1 a c $end $enddefinitions $end", {}, "no one-bit signal left for data"},
      {"$var wire 1 a c $end $var wire 1 b d $end $enddefinitions $end",
       {"clk", ""},
       "no one-bit signal named \"clk\""},
      {"$var wire 1 a c $end $var wire 1 b d $end $enddefinitions $end #5 #4",
       {},
       "line 1: time #4 goes back"},
      {"$var wire 1 a c $end $var wire 1 b d $end $enddefinitions $end\n\nq1",
       {},
       "line 3: \"q1\" is no value change"},
      {"$var wire 1 a c $end $var wire 1 b d $end $enddefinitions $end #99999999999999999999",
       {},
       "is no time"},
      {"$comment never ended", {}, "$comment has no $end"},
  };
  for (const Case& c : cases) {
    // Building the reader and reading from it are both inside the try, so a refusal counts whether
    // it comes from the header or from a later value change.
    try {
      std::istringstream in(c.vcd);
      VcdReader reader(in, c.names);
      // The changes themselves don't matter; the loop only drives the reader on to faults that lie
      // after the header.
      while (reader.next()) {
      }
      // Reached only when nothing was thrown. ADD_FAILURE does not leave the test, so the
      // remaining cases still run.
      ADD_FAILURE() << "read: " << c.vcd;
    } catch (const VcdError& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.says)) << c.vcd;
    }
  }
}

}  // namespace
