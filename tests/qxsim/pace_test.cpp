// The QX's pace on the line: when its ACKs, typed replies and passed-on keys are due.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bench.h"

namespace qxsim::test {
namespace {

using ::testing::ElementsAre;

TEST(Pace, AckIsDueAMillisecondAndAHalfAfterEachByte) {
  Bench bench;
  bench.now = 10ms;
  bench.send_paced({0xAD, 0x10, 0x00, 0x04}, 3ms);
  EXPECT_THAT(bench.ack_times(), ElementsAre(11500us, 14500us, 17500us, 20500us));
}

TEST(Pace, ReplyStartsAfterTheAckAndTypesKeyActionsWithGaps) {
  Bench bench;
  bench.qx.poke(7, 0xC8, bench.now);
  bench.now = 50ms;
  bench.send_paced({0xAC}, 5ms);
  bench.run();
  Micros address_at = bench.now;
  bench.qx.receive(7, address_at);
  bench.run();
  // Each key action waits a gap of idle line, then takes a byte time per byte.
  const Micros ack = 55ms + kQxAckDue, g = kKeyGap, b = kByteTime;
  std::vector<Arrival> expected{{ack, 0xFA},
                                {ack + g + b, 0x21},
                                {ack + 2 * g + 3 * b, 0xF0},
                                {ack + 2 * g + 3 * b, 0x21},
                                {ack + 3 * g + 4 * b, 0x3E},
                                {ack + 4 * g + 6 * b, 0xF0},
                                {ack + 4 * g + 6 * b, 0x3E}};
  std::vector<Arrival> reply(bench.arrived.begin() + 1, bench.arrived.end());
  EXPECT_EQ(address_at, 55ms);
  EXPECT_EQ(reply, expected);
  EXPECT_EQ(reply.back().at, address_at + kQxAckDue + 2 * typing_time(false));
}

TEST(Pace, UpperCaseDigitsTakeTheTimeOfTheirShift) {
  Bench bench({.hex_upper = true});
  bench.qx.poke(7, 0xCB, bench.now);
  bench.send({0xAC, 7});
  Micros acked = bench.now;
  bench.run();
  EXPECT_EQ(bench.typed(), "CB");
  EXPECT_EQ(bench.arrived.back().at, acked + 2 * typing_time(true));
}

TEST(Pace, AckOfAByteTakenDuringAReplyWaitsBehindIt) {
  Bench bench;
  bench.send({0xA2});
  bench.qx.receive(0xAC, bench.now + 2ms);
  bench.run();
  auto acks = bench.ack_times();
  ASSERT_EQ(acks.size(), 2u);
  EXPECT_EQ(acks[1], bench.arrived.back().at);
  // 130 characters: the markers with Shift, the digits (all of them lower case) without.
  EXPECT_GE(acks[1] - acks[0], 2 * typing_time(true) + 128 * typing_time(false));
}

TEST(Pace, KeyboardKeysGoOutOneActionPerBurst) {
  Bench bench;
  bench.now = 100ms;
  std::vector<uint8_t> a_press_release{0x1C, 0xF0, 0x1C};
  bench.qx.keyboard_send(a_press_release, bench.now);
  bench.run();
  // The first action finds the line idle; the second waits its gap.
  const Micros press = 100ms + kByteTime;
  const Micros release = press + kKeyGap + 2 * kByteTime;
  std::vector<Arrival> expected{{press, 0x1C}, {release, 0xF0}, {release, 0x1C}};
  EXPECT_EQ(bench.arrived, expected);
}

TEST(Pace, KeyboardAnswersEightMillisecondsAfterTheByte) {
  Bench bench;
  bench.now = 20ms;
  bench.send({0xED, 0x02});
  EXPECT_THAT(bench.ack_times(), ElementsAre(28ms, 36ms));
}

TEST(Pace, NextDueIsTheFirstQueuedBurst) {
  Device qx;
  EXPECT_EQ(qx.next_due(), std::nullopt);
  qx.receive(0xAD, 5ms);
  EXPECT_EQ(qx.next_due(), 5ms + kQxAckDue);
  EXPECT_TRUE(qx.take_due(5ms).empty());
  EXPECT_THAT(qx.take_due(5ms + kQxAckDue), ElementsAre(0xFA));
  EXPECT_EQ(qx.next_due(), std::nullopt);
}

}  // namespace
}  // namespace qxsim::test
