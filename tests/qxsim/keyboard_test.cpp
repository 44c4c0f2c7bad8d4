// The keyboard behind the QX, answering the bytes that the QX does not claim.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bench.h"

namespace qxsim::test {
namespace {

struct AnswerCase {
  std::vector<uint8_t> sent;
  std::vector<uint8_t> answer;
};

class KeyboardAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(KeyboardAnswers, AsAPs2KeyboardAnswers) {
  Bench bench;
  bench.send(GetParam().sent);
  bench.run();
  EXPECT_EQ(bench.bytes(), GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(
    Keyboard, KeyboardAnswers,
    ::testing::Values(AnswerCase{{0xED, 0x07}, {0xFA, 0xFA}}, AnswerCase{{0xEE}, {0xEE}},
                      AnswerCase{{0xF2}, {0xFA, 0xAB, 0x83}},
                      AnswerCase{{0xF3, 0x20}, {0xFA, 0xFA}},
                      AnswerCase{{0xF0, 0x02}, {0xFA, 0xFA}}, AnswerCase{{0xF4}, {0xFA}},
                      AnswerCase{{0xFF}, {0xFA, 0xAA}},
                      // a resend request repeats the last byte, itself not counted as sent
                      AnswerCase{{0xEE, 0xFE, 0xFE}, {0xEE, 0xEE, 0xEE}},
                      // no keyboard command: a resend request back
                      AnswerCase{{0x33}, {0xFE}}, AnswerCase{{0x07}, {0xFE}}));

TEST(Keyboard, LedsFollowTheByteAfterSetLeds) {
  Bench bench;
  bench.send({0xED, 0x07});
  EXPECT_EQ(bench.qx.status().leds, 0x07);
  bench.send({0xED, 0x00});
  EXPECT_EQ(bench.qx.status().leds, 0x00);
  bench.send({0xED, 0x02, 0xFF});
  EXPECT_EQ(bench.qx.status().leds, 0x00);  // a keyboard reset puts its LEDs out
}

TEST(Keyboard, AByteWhileAnOperandIsDueIsThatOperand) {
  Bench bench;
  bench.send({0xED, 0xAD});  // a QX command byte, yet the LED byte here
  bench.send({0x1D});        // so this is no RAM address: not a keyboard command
  bench.run();
  EXPECT_EQ(bench.qx.status().leds, 0x05);
  EXPECT_EQ(bench.bytes(), (std::vector<uint8_t>{0xFA, 0xFA, 0xFE}));
  EXPECT_EQ(bench.qx.peek(29), 50);
}

TEST(Keyboard, ResendRepeatsTheLastKeyCode) {
  Bench bench;
  bench.qx.keyboard_send(std::vector<uint8_t>{0x1C, 0xF0, 0x1C}, bench.now);
  bench.run();
  bench.forget();
  bench.send({0xFE});
  bench.run();
  EXPECT_EQ(bench.bytes(), (std::vector<uint8_t>{0x1C}));
}

TEST(Trace, NamesKeyboardCommandsAndAnswers) {
  Bench bench;
  bench.send({0xED, 0x05, 0x33});
  bench.run();
  std::vector<std::string> meanings;
  for (const auto& t : bench.qx.trace()) meanings.push_back(t.meaning);
  EXPECT_THAT(meanings,
              ::testing::ElementsAre("set LEDs (to keyboard)", "ACK (keyboard)",
                                     "LED byte 05: Scroll Caps (to keyboard)", "ACK (keyboard)",
                                     "no keyboard command (to keyboard)", "resend (keyboard)"));
}

}  // namespace
}  // namespace qxsim::test
