// The trace as a reader goes through it: numbered lines, resets marked, the oldest let go.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bench.h"

namespace qxsim::test {
namespace {

using ::testing::IsEmpty;

TEST(TraceLines, KeepTheirNumbersWhileTheOldestAreLetGo) {
  Bench bench;
  // Each byte the keyboard does not know is two lines: the byte and its FE.
  for (std::size_t i = 0; i < Trace::kLimit; ++i) bench.send_paced({0x00}, 2ms);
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

}  // namespace
}  // namespace qxsim::test
