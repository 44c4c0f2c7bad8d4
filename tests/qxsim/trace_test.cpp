// The trace as a reader goes through it: numbered lines, resets marked, the oldest let go.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bench.h"
#include "qxsim/control.h"

namespace qxsim::test {
namespace {

using ::testing::IsEmpty;

TEST(TraceLines, KeepTheirNumbersWhileTheOldestAreLetGo) {
  Bench bench;
  // Each byte the keyboard does not know is two lines: the byte and its FE.
  for (std::size_t i = 0; i < Device::kTraceLimit; ++i) bench.send_paced({0x00}, 2ms);
  EXPECT_GT(bench.qx.trace_end(), Device::kTraceLimit);
  EXPECT_GT(bench.qx.trace_begin(), 0u);
  EXPECT_EQ(bench.qx.trace_end() - bench.qx.trace_begin(), bench.qx.trace().size());
  EXPECT_LE(bench.qx.trace().size(), Device::kTraceLimit);
  auto from = bench.qx.trace(bench.qx.trace_end() - 2);
  ASSERT_EQ(from.size(), 2u);
  EXPECT_EQ(from[0].direction, '>');
  EXPECT_EQ(bench.qx.trace(0).size(), bench.qx.trace().size());  // from before the oldest held
}

TEST(TraceLines, ResetIsMarkedAndCutsSinceReset) {
  Bench bench;
  bench.send({0xAD, 29, 0x03, 0x02});
  bench.qx.reset();
  bench.send({0xAD, 29});
  std::string whole = control::format_trace(bench.qx.trace());
  EXPECT_NE(whole.find("> 02 low nibble 2: RAM 29 = 50\n< FA ACK\n* reset\n> AD"),
            std::string::npos)
      << whole;
  EXPECT_EQ(control::format_trace(bench.qx.trace(control::trace_start(
                bench.qx, {.since_reset = true, .last = {}, .follow = false}))),
            "> AD RAM write\n< FA ACK\n> 1D address 29\n< FA ACK\n");
}

TEST(TraceLines, LastCutsToTheNewestLines) {
  Bench bench;
  bench.send({0xAD, 29, 0x03, 0x02});
  EXPECT_EQ(control::format_trace(bench.qx.trace(control::trace_start(
                bench.qx, {.since_reset = false, .last = 2, .follow = false}))),
            "> 02 low nibble 2: RAM 29 = 50\n< FA ACK\n");
  EXPECT_EQ(control::trace_start(bench.qx, {.since_reset = false, .last = 100, .follow = false}),
            bench.qx.trace_begin());
  EXPECT_THAT(bench.qx.trace(control::trace_start(
                  bench.qx, {.since_reset = false, .last = 0, .follow = false})),
              IsEmpty());
  bench.qx.reset();
  EXPECT_THAT(bench.qx.trace(control::trace_start(
                  bench.qx, {.since_reset = true, .last = 5, .follow = false})),
              IsEmpty());
}

}  // namespace
}  // namespace qxsim::test
