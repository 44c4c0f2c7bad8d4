// The keyboard behind the QX, answering the bytes that the QX does not claim.
#include "qxsim/model/keyboard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "bench.h"

namespace qxsim::test {
namespace {

// "keys make/break" -> "KeysMakeBreak"
std::string camel(std::string_view words) {
  std::string name;
  bool upper = true;
  for (char c : words) {
    if (!std::isalnum(static_cast<unsigned char>(c))) {
      upper = true;
    } else {
      name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
      upper = false;
    }
  }
  return name;
}

class KeyboardAnswers : public ::testing::TestWithParam<KeyboardCommand> {};

TEST_P(KeyboardAnswers, AsItsTableSays) {
  Bench bench;
  bench.send(GetParam().sent_bytes());
  bench.run();
  EXPECT_EQ(bench.bytes(), GetParam().answer_bytes()) << GetParam().sent;
}

INSTANTIATE_TEST_SUITE_P(Keyboard, KeyboardAnswers, ::testing::ValuesIn(keyboard_commands()),
                         [](const auto& info) { return camel(info.param.name); });

struct AnswerCase {
  std::string name;
  std::vector<uint8_t> sent;
  std::vector<uint8_t> answer;
};

class KeyboardExchanges : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(KeyboardExchanges, AsAPs2KeyboardAnswers) {
  Bench bench;
  bench.send(GetParam().sent);
  bench.run();
  EXPECT_EQ(bench.bytes(), GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(
    Keyboard, KeyboardExchanges,
    ::testing::Values(
        // a command in place of the LED byte: the LED command is dropped, the new one runs
        AnswerCase{"IdentifyInPlaceOfTheLedByte", {0xED, 0xF2}, {0xFA, 0xFA, 0xAB, 0x83}},
        AnswerCase{"EchoInPlaceOfTheTypematicByte", {0xF3, 0xEE}, {0xFA, 0xEE}},
        // a key list goes on until the next command, which then runs
        AnswerCase{"KeyListEndsAtTheNextCommand",
                   {0xFD, 0x1C, 0x32, 0x21, 0xF2},
                   {0xFA, 0xFA, 0xFA, 0xFA, 0xFA, 0xAB, 0x83}},
        // a scan code set this keyboard has not is refused, and the operand still awaited
        AnswerCase{"ScanCodeSetOutOfRangeIsRefused", {0xF0, 0x05, 0x00}, {0xFA, 0xFE, 0xFA, 0x02}},
        AnswerCase{"ScanCodeSet04IsRefused", {0xF0, 0x04}, {0xFA, 0xFE}},
        AnswerCase{"ScanCodeSetChosenIsAcknowledged", {0xF0, 0x03}, {0xFA, 0xFA}},
        // the set chosen is the one F0 00 then tells, each byte acknowledged; a reset goes back
        // to set 2
        AnswerCase{
            "ScanCodeSet1ChosenIsTold", {0xF0, 0x01, 0xF0, 0x00}, {0xFA, 0xFA, 0xFA, 0xFA, 0x01}},
        AnswerCase{
            "ScanCodeSet2ChosenIsTold", {0xF0, 0x02, 0xF0, 0x00}, {0xFA, 0xFA, 0xFA, 0xFA, 0x02}},
        AnswerCase{
            "ScanCodeSet3ChosenIsTold", {0xF0, 0x03, 0xF0, 0x00}, {0xFA, 0xFA, 0xFA, 0xFA, 0x03}},
        AnswerCase{"ScanCodeSetRefusedLeavesTheSetAsItWas",
                   {0xF0, 0x03, 0xF0, 0x07, 0x00},
                   {0xFA, 0xFA, 0xFA, 0xFE, 0xFA, 0x03}},
        AnswerCase{"ResetGoesBackToScanCodeSet2",
                   {0xF0, 0x01, 0xFF, 0xF0, 0x00},
                   {0xFA, 0xFA, 0xFA, 0xAA, 0xFA, 0xFA, 0x02}},
        // a resend request repeats the last byte, itself not counted as sent
        AnswerCase{"ResendTwiceRepeatsTheSameByte", {0xEE, 0xFE, 0xFE}, {0xEE, 0xEE, 0xEE}},
        // after the keyboard's own resend request, a resend request gets the byte before it
        AnswerCase{"ResendAfterItsOwnResendRepeatsTheByteBefore",
                   {0xF2, 0x33, 0xFE},
                   {0xFA, 0xAB, 0x83, 0xFE, 0x83}},
        AnswerCase{"ResendAfterTwoOwnResendsRepeatsTheByteBeforeThem",
                   {0xEE, 0x33, 0x07, 0xFE, 0xFE},
                   {0xEE, 0xFE, 0xFE, 0xEE, 0xEE}},
        AnswerCase{
            "ResendWhileTheLedByteIsDueKeepsWaitingForIt", {0xED, 0xFE, 0x02}, {0xFA, 0xFA, 0xFA}},
        // no keyboard command: a resend request back
        AnswerCase{"NoCommand33", {0x33}, {0xFE}}, AnswerCase{"NoCommand07", {0x07}, {0xFE}},
        AnswerCase{"NoCommandF1", {0xF1}, {0xFE}}),
    [](const auto& info) { return info.param.name; });

TEST(Keyboard, DisabledSendsNoKeysUntilEnabledOrReset) {
  for (uint8_t wake : {0xF4, 0xFF}) {
    Bench bench;
    bench.send({0xF5});
    bench.run();
    EXPECT_FALSE(bench.qx.type("ab", bench.now));
    EXPECT_FALSE(bench.qx.status().keyboard_scanning);
    bench.run();
    EXPECT_EQ(bench.bytes(), (std::vector<uint8_t>{0xFA}));  // F5's ACK, and no key
    EXPECT_EQ(bench.qx.trace().lines().back().direction, '*');
    bench.send({wake});
    bench.run();
    bench.forget();
    EXPECT_TRUE(bench.qx.type("c", bench.now));
    bench.run();
    EXPECT_EQ(bench.typed(), "c");
  }
}

TEST(Keyboard, DisabledKeyboardStillAnswersAndTheQxStillTypes) {
  Bench bench;
  bench.send({0xF5});
  bench.forget();
  bench.send({0xED, 0x07, 0xAC, 0x1D});
  bench.run();
  EXPECT_EQ(bench.qx.status().leds, 0x07);
  EXPECT_EQ(bench.typed(), "32");
}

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

TEST(Keyboard, ResendAfterAKeyRepeatsTheKeyboardsLastKeyCode) {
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
  for (const auto& t : bench.qx.trace().lines()) meanings.push_back(t.meaning);
  EXPECT_THAT(meanings,
              ::testing::ElementsAre("set LEDs (to keyboard)", "ACK (keyboard)",
                                     "LED byte 05: Caps Scroll (to keyboard)", "ACK (keyboard)",
                                     "no keyboard command (to keyboard)", "resend (keyboard)"));
}

}  // namespace
}  // namespace qxsim::test
