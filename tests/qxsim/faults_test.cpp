// What goes wrong on the line: a PC that does not wait for the ACK, a silent QX, a command left
// half sent.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bench.h"

namespace qxsim::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(NeedsAck, DropsAByteThatArrivesBeforeTheKeyboardAnswered) {
  for (bool needs_ack : {false, true}) {
    Bench bench({.needs_ack = needs_ack});
    bench.send({0xED, 0x07});
    bench.send_paced({0xED, 0x00}, 1ms);  // no ACK wait: the LED byte is on the line at once
    bench.run();
    EXPECT_EQ(bench.qx.status().leds, needs_ack ? 0x07 : 0x00);
    EXPECT_EQ(bench.ack_times().size(), needs_ack ? 3u : 4u);
    EXPECT_EQ(bench.qx.trace().lines().back().direction, '<');
  }
}

TEST(NeedsAck, TracesTheDroppedByte) {
  Bench bench({.needs_ack = true});
  bench.send_paced({0xED, 0x00}, 1ms);
  bench.run();
  auto trace = bench.qx.trace().lines();
  ASSERT_EQ(trace.size(), 3u);
  EXPECT_EQ(trace[1].byte, 0x00);
  EXPECT_THAT(trace[1].meaning, HasSubstr("dropped"));
}

TEST(NeedsAck, DropsQxCommandBytesSentAsFastAsTheControllerAllows) {
  for (bool needs_ack : {false, true}) {
    Bench bench({.needs_ack = needs_ack});
    bench.send_paced({0xAD, 0x1D, 0x01, 0x07}, 1ms);  // each before the ACK of the one before
    bench.run();
    EXPECT_EQ(bench.qx.peek(29), needs_ack ? 50 : 0x17);
    EXPECT_EQ(bench.ack_times().size(), needs_ack ? 2u : 4u);
  }
}

TEST(NeedsAck, TakesEveryByteSentAfterItsAck) {
  Bench bench({.needs_ack = true});
  bench.send({0xAD, 0x1D, 0x01, 0x07, 0xAD, 0x1E, 0x02, 0x08});
  EXPECT_EQ(bench.qx.peek(29), 0x17);
  EXPECT_EQ(bench.qx.peek(30), 0x28);
  EXPECT_EQ(bench.ack_times().size(), 8u);
}

TEST(Silent, AcknowledgesEverythingTypesNoReplyPassesKeys) {
  Bench bench;
  bench.qx.set_silent(true);
  bench.send({0xAD, 0x1D, 0x01, 0x02});
  bench.send({0xAC, 0x1D});
  bench.send({0xAF});
  bench.qx.type("k", bench.now);
  bench.run();
  EXPECT_EQ(bench.ack_times().size(), 7u);
  EXPECT_EQ(bench.typed(), "k");
  EXPECT_EQ(bench.qx.peek(29), 0x12);
  EXPECT_TRUE(bench.qx.status().faults.on(Fault::silent));

  bench.qx.set_silent(false);
  bench.forget();
  bench.send({0xAC, 0x1D});
  bench.run();
  EXPECT_EQ(bench.typed(), "12");
}

TEST(UnfinishedCommand, IsAbandonedWhenItsOperandsStopComing) {
  Bench bench;
  bench.send({0xAD, 0x1D});
  bench.now += 2s;
  bench.forget();
  bench.send({0x03});  // no longer the high nibble: no keyboard command either
  bench.run();
  EXPECT_EQ(bench.bytes(), (std::vector<uint8_t>{0xFE}));
  EXPECT_EQ(bench.qx.peek(29), 50);
  EXPECT_EQ(bench.qx.peek(13) & 0x10, 0x10);  // FREAK_H: command error
}

TEST(UnfinishedCommand, KeyboardForgetsAnOperandThatDoesNotCome) {
  Bench bench;
  bench.send({0xED});
  bench.now += 2s;
  bench.forget();
  bench.send({0x07});
  bench.run();
  EXPECT_EQ(bench.bytes(), (std::vector<uint8_t>{0xFE}));
  EXPECT_EQ(bench.qx.status().leds, 0);
}

TEST(UnfinishedCommand, SlowOperandsWithinTheTimeoutStillCount) {
  Bench bench;
  bench.send({0xAD, 0x1D});
  bench.now += 900ms;
  bench.send({0x07});
  bench.now += 900ms;
  bench.send({0x0B});
  EXPECT_EQ(bench.qx.peek(29), 0x7B);
  EXPECT_EQ(bench.qx.peek(13), 0);
}

}  // namespace
}  // namespace qxsim::test
