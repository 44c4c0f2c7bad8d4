// What the QX holds for the computer: a bound on it, and nothing left over for the next program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "bench.h"

namespace qxsim::test {
namespace {

using ::testing::HasSubstr;

constexpr uint8_t kEepromRead = 0xA2;

bool traced(const Device& qx, std::string_view text) {
  return std::ranges::any_of(qx.trace().lines(), [&](const TraceLine& line) {
    return line.meaning.find(text) != std::string::npos;
  });
}

TEST(OutputBound, HoldsTheLongestReplyWhole) {
  Bench bench({.hex_upper = true});  // capitals: Shift around every letter
  bench.send({kEepromRead});
  bench.run();
  std::string expected = "X";
  Typist upper(true);
  for (int i = 0; i < kEepromSize; ++i) expected += upper.hex(bench.qx.eeprom(i));
  EXPECT_EQ(bench.typed(), expected + "X");
  EXPECT_EQ(bench.qx.peek(kFreakH) & kKeyoutOverflow, 0);
}

TEST(OutputBound, ReadsSentFasterThanTheQxTypesOverflowIt) {
  Bench bench;
  for (int i = 0; i < 200; ++i) bench.qx.receive(kEepromRead, bench.now);
  bench.run();
  EXPECT_LE(bench.arrived.size(), kOutputLimit);
  EXPECT_EQ(bench.qx.peek(kFreakH) & kKeyoutOverflow, kKeyoutOverflow);
  EXPECT_TRUE(traced(bench.qx, "reply lost: the QX's buffer towards the computer is full"));
  // Once the QX has caught up it answers again.
  bench.forget();
  bench.qx.poke(29, 0x32, bench.now);
  bench.send({0xAC, 29});
  bench.run();
  EXPECT_EQ(bench.typed(), "32");
}

TEST(LineLeft, DropsEverythingStillQueuedForTheProgram) {
  Bench bench;
  bench.qx.poke(29, 0x32, bench.now);
  for (int i = 0; i < 200; ++i) bench.qx.receive(kEepromRead, bench.now);
  bench.qx.line_left();
  EXPECT_THAT(bench.qx.trace().lines().back().meaning, HasSubstr("left the line"));
  EXPECT_EQ(bench.qx.next_due(), std::nullopt);
  bench.send({0xAC, 29});
  bench.run();
  EXPECT_EQ(bench.typed(), "32");
}

TEST(LineLeft, ForgetsACommandLeftHalfSent) {
  Bench bench;
  bench.qx.poke(29, 0x32, bench.now);
  bench.send({0xAD, 29});
  bench.qx.line_left();
  bench.send({0xAC, 29});  // a command again, not the high nibble of the write
  bench.run();
  EXPECT_EQ(bench.typed(), "32");
  EXPECT_EQ(bench.qx.peek(kFreakH) & kCommandError, 0);
}

TEST(LineLeft, FinishesTheCharacterOnItsWayToNobody) {
  Bench bench;
  bench.qx.poke(29, 0x32, bench.now);
  bench.send({0xAC, 29});
  bench.forget();
  bench.run(*bench.qx.next_due());  // the press of '3'
  bench.qx.line_left();
  bench.run();
  // Its release goes out on the line, but not to whoever comes next; no '2'.
  EXPECT_EQ(bench.bytes(), (std::vector<uint8_t>{0x26}));
  EXPECT_EQ(format_trace(bench.qx.trace().lines().last(2)), "< F0 break prefix\n< 26 break '3'\n");
  EXPECT_EQ(bench.qx.next_due(), std::nullopt);
}

TEST(LineLeft, LeavesNoMarkWhenNothingWasPending) {
  Bench bench;
  bench.send({0xAD, 29, 0x03, 0x02});
  bench.run();
  std::size_t lines = bench.qx.trace().next();
  bench.qx.line_left();
  EXPECT_EQ(bench.qx.trace().next(), lines);
}

}  // namespace
}  // namespace qxsim::test
