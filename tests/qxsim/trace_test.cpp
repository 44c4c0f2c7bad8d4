// The trace as a reader goes through it: numbered lines, resets marked, the oldest let go.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bench.h"

namespace qxsim::test {
namespace {

using ::testing::IsEmpty;

TEST(TraceLines, KeepTheirNumbersWhileTheOldestAreLetGo) {
  Bench bench;
  // Each byte the keyboard does not know is two lines: the byte and its FE. A few bytes more than
  // the limit holds lines of.
  bench.send_paced(std::vector<uint8_t>(Trace::kLimit / 2 + 10, 0x00), 2ms);
  EXPECT_GT(bench.qx.trace().next(), Trace::kLimit);
  EXPECT_GT(bench.qx.trace().oldest(), 0u);
  EXPECT_EQ(bench.qx.trace().next() - bench.qx.trace().oldest(), bench.qx.trace().lines().size());
  EXPECT_LE(bench.qx.trace().lines().size(), Trace::kLimit);
  auto from = bench.qx.trace().from(bench.qx.trace().next() - 2);
  ASSERT_EQ(from.size(), 2u);
  EXPECT_EQ(from[0].direction, '>');
  EXPECT_EQ(bench.qx.trace().from(0).size(),
            bench.qx.trace().lines().size());  // from before the oldest held
}

TEST(TraceLines, ResetIsMarkedAndCutsSinceReset) {
  Bench bench;
  bench.send({0xAD, 29, 0x03, 0x02});
  bench.qx.reset();
  bench.send({0xAD, 29});
  std::string whole = format_trace(bench.qx.trace().lines());
  EXPECT_NE(whole.find("> 02 low nibble 2: RAM 29 = 50\n< FA ACK\n* reset\n> AD"),
            std::string::npos)
      << whole;
  EXPECT_EQ(format_trace(bench.qx.trace().from(bench.qx.trace().start(true, {}))),
            "> AD RAM write\n< FA ACK\n> 1D address 29\n< FA ACK\n");
}

TEST(TraceLines, LastCutsToTheNewestLines) {
  Bench bench;
  bench.send({0xAD, 29, 0x03, 0x02});
  EXPECT_EQ(format_trace(bench.qx.trace().from(bench.qx.trace().start(false, 2))),
            "> 02 low nibble 2: RAM 29 = 50\n< FA ACK\n");
  EXPECT_EQ(bench.qx.trace().start(false, 100), bench.qx.trace().oldest());
  EXPECT_THAT(bench.qx.trace().from(bench.qx.trace().start(false, 0)), IsEmpty());
  bench.qx.reset();
  EXPECT_THAT(bench.qx.trace().from(bench.qx.trace().start(true, 5)), IsEmpty());
}

// ---- Times: when each byte's frame began on the line.

TEST(TraceTimes, FramesFollowEachOtherOnTheLineInTheirOrder) {
  Bench bench;
  bench.send({0xAC, 29});  // a RAM read: its ACKs and the typed reply come back
  bench.run();
  auto lines = bench.qx.trace().lines();
  ASSERT_GT(lines.size(), 6u);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    Micros free = lines[i - 1].at + waveform::frame_length(lines[i - 1].direction, kLineTiming);
    EXPECT_GE(lines[i].at, free) << format_trace(lines.subspan(i - 1, 2), true);
  }
  // The ACK of the command byte goes out once the PC's frame is off the line; the typed reply's
  // bytes of one key action (the last: F0 and the key) a byte time apart, as the QX paces them.
  EXPECT_EQ(lines[1].at,
            lines[0].at + waveform::frame_length('>', kLineTiming) + waveform::kFrameGap);
  EXPECT_EQ(lines.back().at - lines[lines.size() - 2].at, kByteTime) << format_trace(lines, true);
}

TEST(TraceTimes, ShownInSecondsBeforeEachLine) {
  Bench bench;
  bench.now = 12345678us;
  bench.send({0xAF});
  EXPECT_THAT(format_trace(bench.qx.trace().lines().first(1), true),
              ::testing::StartsWith("  12.345678 > AF revision read\n"));
}

TEST(TraceTimes, FaultsAreDrawnOnTheFramesTheyTouched) {
  Bench bench;
  bench.qx.set_fault(Fault::garble, true, {100, 1});
  bench.send({0xAC, 29});
  bench.run();
  bench.qx.set_fault(Fault::garble, false);
  bench.qx.set_fault(Fault::drop_ack, true);
  bench.send({0xAD, 29});
  std::string drawn;
  for (const TraceLine& line : bench.qx.trace().lines()) {
    if (line.direction != '*')
      drawn += std::string(1, line.direction) + hex_byte(line.byte) + ":" +
               waveform::describe(line.drawn) + " ";
  }
  // The garbled characters' own codes go with the wrong parity, their break prefixes as they
  // were; the byte whose ACK was lost goes without the ACK bit.
  EXPECT_THAT(drawn, ::testing::HasSubstr("<4D:parity error <F0: <4D:parity error"));
  EXPECT_THAT(drawn, ::testing::EndsWith(">AD: <FA: >1D:no ACK "));
}

}  // namespace
}  // namespace qxsim::test
