// The faults a real line has, given to the QX on demand: each does what it says, and the trace
// shows where it struck.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "bench.h"
#include "ps2/ps2.h"

namespace qxsim::test {
namespace {

using ::testing::HasSubstr;

// A RAM read's two reply characters, as typed.
std::string read_29(Bench& bench) {
  // Clears what earlier calls left, so that typed returns this reply alone.
  bench.forget();
  bench.send({0xAC, 29});
  bench.run();
  return bench.typed();
}

// Whether the library's hex decoding takes `c` for a digit: OR 0x20, less 39 above '9'.
bool library_hex_digit(char c) {
  // 'C' becomes 'c' (99), less 39 is 60 or 3C hex, in range as digit 12. 'g' (103) gives 64 or 40
  // hex, just past the end.
  int v = static_cast<int8_t>(c | 0x20);
  if (v > '9') v -= 39;
  return v >= 0x30 && v <= 0x3F;
}

TEST(DropAck, LosesEveryOtherAckAndMarksTheByte) {
  Bench bench;
  bench.qx.set_fault(Fault::drop_ack, true);
  bench.send({0xAD, 29, 0x03, 0x02});
  bench.run();
  // Four bytes were sent and every other ACK is lost, so two arrive. For a lost one send waits out
  // its 60 ms and then goes on with the next byte.
  EXPECT_EQ(bench.ack_times().size(), 2u);
  EXPECT_EQ(bench.qx.peek(29), 50);  // the bytes are taken all the same
  auto trace = bench.qx.trace().lines();
  auto marked = std::ranges::count_if(trace, [](const TraceLine& line) {
    return line.direction == '>' &&
           line.meaning.find("ACK lost: drop-ack fault") != std::string::npos;
  });
  EXPECT_EQ(marked, 2);

  bench.qx.set_fault(Fault::drop_ack, false);
  bench.forget();
  bench.send({0xAD, 29, 0x03, 0x02});
  EXPECT_EQ(bench.ack_times().size(), 4u);
}

TEST(DropAck, TakesTheKeyboardsAcksToo) {
  Bench bench;
  bench.qx.set_fault(Fault::drop_ack, true);
  bench.send({0xED, 0x07});
  bench.run();
  // The ACKs to ED and 07 come from the keyboard and count for the fault like the QX's own: one of
  // the two is lost, yet the LEDs are set.
  EXPECT_EQ(bench.ack_times().size(), 1u);
  EXPECT_EQ(bench.qx.status().leds, 0x07);
}

TEST(Garble, TurnsCharactersIntoNoHexDigitAtItsRate) {
  Bench bench;
  bench.qx.poke(29, 0x32, bench.now);
  // At 100 percent every character is garbled, so the outcome does not hang on chance.
  bench.qx.set_fault(Fault::garble, true, {.percent = 100, .seed = 3});
  std::string typed = read_29(bench);
  // Has to stop the test on failure, as the next lines index both characters.
  ASSERT_EQ(typed.size(), 2u);
  EXPECT_FALSE(library_hex_digit(typed[0]) || library_hex_digit(typed[1])) << typed;
  // RAM 29 types "32", so the last trace line belongs to the second digit, the 2.
  EXPECT_THAT(bench.qx.trace().lines().back().meaning, HasSubstr("garbled from '2': garble fault"));

  bench.qx.set_fault(Fault::garble, false);
  EXPECT_EQ(read_29(bench), "32");
}

TEST(Garble, TheSameSeedGarblesTheSameCharacters) {
  // Each call builds a new Bench, so nothing but the seed can make two replies differ.
  auto eeprom_reply = [](uint32_t seed) {
    Bench bench;
    bench.qx.set_fault(Fault::garble, true, {.percent = 20, .seed = seed});
    bench.send({0xA2});
    bench.run();
    return bench.typed();
  };
  std::string first = eeprom_reply(7);
  EXPECT_EQ(eeprom_reply(7), first);
  EXPECT_NE(eeprom_reply(8), first);
  // The reply has 130 characters: 64 pairs and two X markers. The markers are no hex digits even
  // ungarbled, so they always count here. At 20 percent about 26 are expected, and the bounds of
  // 13 and 65 leave wide room for chance.
  auto garbled = std::ranges::count_if(first, [](char c) { return !library_hex_digit(c); });
  EXPECT_GT(garbled, 130 / 10);  // about a fifth of 130, markers included
  EXPECT_LT(garbled, 130 / 2);
}

TEST(Garble, UpperCaseQxGarblesInCapitals) {
  Bench bench({.hex_upper = true});
  bench.qx.set_fault(Fault::garble, true, {.percent = 100, .seed = 1});
  std::string typed = read_29(bench);
  ASSERT_EQ(typed.size(), 2u);
  // Starts at G because A to F would still pass for hex digits.
  EXPECT_TRUE(std::ranges::all_of(typed, [](char c) { return c >= 'G' && c <= 'Z'; })) << typed;
}

TEST(StuckShift, ACapitalsShiftIsNeverReleased) {
  Bench bench({.hex_upper = true});
  // Both digits are letters, so Shift is pressed for each and there are two releases to lose.
  bench.qx.poke(29, 0xAB, bench.now);
  bench.qx.set_fault(Fault::stuck_shift, true);
  read_29(bench);
  std::vector<uint8_t> bytes = bench.bytes();
  std::vector<uint8_t> shift_release{ps2::kReleasePrefix, 0x12};
  // Looks for F0 and 12 side by side, since 12 alone is also the press; reaching the end means
  // that no release was sent.
  EXPECT_EQ(std::search(bytes.begin(), bytes.end(), shift_release.begin(), shift_release.end()),
            bytes.end());
  EXPECT_EQ(std::ranges::count(bytes, 0x12), 2);  // pressed before each capital
  EXPECT_THAT(bench.qx.trace().lines().back().meaning,
              HasSubstr("Shift release lost: stuck-shift fault"));
}

// Digits are typed without Shift, so there is no release for the fault to take away.
TEST(StuckShift, DigitsTypeAsThey) {
  Bench bench;
  bench.qx.poke(29, 0x32, bench.now);
  bench.qx.set_fault(Fault::stuck_shift, true);
  EXPECT_EQ(read_29(bench), "32");
}

TEST(HangUp, TheByteIsLostWithTheLine) {
  Bench bench;
  uint8_t before = bench.qx.peek(29);
  bench.send({0xAD, 29});
  bench.qx.set_fault(Fault::hang_up, true);
  // Calls the device directly, as send has no result to show that the byte was refused.
  EXPECT_FALSE(bench.qx.receive(0x03, bench.now));
  EXPECT_EQ(bench.qx.next_due(), std::nullopt);
  auto trace = bench.qx.trace().lines();
  EXPECT_EQ(format_trace(trace.last(2)),
            "> 03 not taken: the line hangs up (hang-up fault)\n"
            "* the program left the line: 0 bytes for it dropped, a command it left half sent "
            "forgotten\n");
  // The write was left half sent, and is forgotten with the line.
  bench.qx.set_fault(Fault::hang_up, false);
  // Had the QX kept the half-sent write, these would be its two nibbles and RAM 29 would become 0.
  bench.send({0x00, 0x00});
  EXPECT_EQ(bench.qx.peek(29), before);
}

// A line that cannot be cut (a kernel port) stays hung up: the QX answers nothing on it.
TEST(HangUp, TakesNoByteUntilSwitchedOff) {
  Bench bench;
  bench.qx.set_fault(Fault::hang_up, true);
  bench.send({0xAC, 29});
  bench.run();
  EXPECT_TRUE(bench.arrived.empty());
  EXPECT_EQ(format_trace(bench.qx.trace().from(1)),
            "> AC not taken: the line hangs up (hang-up fault)\n"
            "> 1D not taken: the line hangs up (hang-up fault)\n");
  bench.qx.set_fault(Fault::hang_up, false);
  bench.forget();
  bench.send({0xAC, 29});
  bench.run();
  EXPECT_FALSE(bench.arrived.empty());
}

TEST(Faults, StatusListsThoseThatAreOnAndTheTraceMarksEachSwitch) {
  Bench bench;
  EXPECT_EQ(bench.qx.status().faults.describe(), "none");
  bench.qx.set_fault(Fault::garble, true, {.percent = 10, .seed = 7});
  bench.qx.set_fault(Fault::drop_ack, true);
  bench.qx.set_fault(Fault::hang_up, true);
  // The list does not follow the order of switching: garble went on first, yet drop-ack is named
  // first.
  EXPECT_EQ(bench.qx.status().faults.describe(), "drop-ack, garble 10% seed 7, hang-up");
  EXPECT_EQ(bench.qx.trace().lines()[0].meaning, "fault garble 10% seed 7 on");
  bench.qx.set_fault(Fault::drop_ack, false);
  EXPECT_EQ(bench.qx.trace().lines().back().meaning, "fault drop-ack off");
  EXPECT_EQ(bench.qx.status().faults.describe(), "garble 10% seed 7, hang-up");
  // The number the next trace line will get; if it stays the same, nothing was added.
  std::size_t lines = bench.qx.trace().next();
  bench.qx.set_fault(Fault::drop_ack, false);  // already off: nothing to mark
  EXPECT_EQ(bench.qx.trace().next(), lines);
  bench.qx.set_fault(Fault::garble, true, {.percent = 50, .seed = 2});  // on again: set anew
  EXPECT_EQ(bench.qx.trace().lines().back().meaning, "fault garble 50% seed 2 on");
  // Every kind must be found again by its own name, so two kinds sharing a name would fail here.
  for (const FaultKind& kind : kFaultKinds) EXPECT_EQ(fault_by_name(kind.name), kind.fault);
  EXPECT_EQ(fault_by_name("loud"), std::nullopt);
}

}  // namespace
}  // namespace qxsim::test
