// Key codes on their way to the computer: from the keyboard behind the QX and from its inputs, as
// COM STAT passes them, blocks them or has them typed as hex digits.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bench.h"

namespace qxsim::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Press, then release, in scan code set 2: E0 14 is an extended key going down, E0 F0 14 the same
// key going up, its break prefix after the extended one.
const std::vector<uint8_t> kRightCtrl{0xE0, 0x14, 0xE0, 0xF0, 0x14};

TEST(PassThrough, KeyboardCodesGoToTheComputerAsTheyCome) {
  Bench bench;
  bench.qx.keyboard_send(kRightCtrl, bench.now);
  bench.qx.type("aB", bench.now);
  bench.run();
  // The capital is made by holding Shift (12) around the key: Shift down, B down, B up, Shift up.
  EXPECT_THAT(bench.bytes(), ElementsAre(0xE0, 0x14, 0xE0, 0xF0, 0x14,          //
                                         0x1C, 0xF0, 0x1C,                      // a
                                         0x12, 0x32, 0xF0, 0x32, 0xF0, 0x12));  // B
  EXPECT_EQ(bench.typed(), "aB");
}

TEST(PassThrough, ComoutDisableStopsKeysButNotReplies) {
  Bench bench;
  // A RAM write is command, address, high nibble, low nibble: 0 and 4 put 4 into COM STAT at
  // address 16.
  bench.send({0xAD, 16, 0x00, 0x04});
  bench.qx.keyboard_send(kRightCtrl, bench.now);
  bench.qx.set_input(0, true, bench.now);
  // The read comes last, with both kinds of key already offered, so a lone "04" shows that those
  // were dropped and the reply was not.
  bench.send({0xAC, 16});
  bench.run();
  EXPECT_EQ(bench.typed(), "04");
  EXPECT_EQ(bench.qx.status().com_stat, 4);
}

TEST(PassThrough, HexAllTypesEachCodeByteAsTwoDigits) {
  struct Case {
    bool upper;
    std::string shown;
  } cases[] = {{false, "e014e0f0141c"}, {true, "E014E0F0141C"}};
  // Twelve digits: ten for the five bytes of Right Ctrl, then 1c for the press of input 0, which
  // stays active and so adds no release.
  for (const auto& c : cases) {
    Bench bench({.hex_upper = c.upper});
    bench.send({0xAD, 16, 0x01, 0x00});
    bench.qx.keyboard_send(kRightCtrl, bench.now);
    bench.qx.set_input(0, true, bench.now);  // A
    bench.run();
    EXPECT_EQ(bench.typed(), c.shown);
  }
}

TEST(PassThrough, HexAllLeavesTheQxsOwnRepliesOrdinaryKeys) {
  Bench bench;
  bench.send({0xAD, 16, 0x01, 0x00});
  bench.forget();
  // COM STAT now holds 0x10, so the reply is the keys 1 and 0. Were replies turned into hex too,
  // the key 1 would show up as its code 16.
  bench.send({0xAC, 16});
  bench.run();
  EXPECT_EQ(bench.typed(), "10");
}

TEST(PassThrough, WritingZeroToComStatPassesCodesAgain) {
  for (uint8_t mode : {0x04, 0x10}) {
    Bench bench;
    bench.send({0xAD, 16, static_cast<uint8_t>(mode >> 4), static_cast<uint8_t>(mode & 0x0F)});
    bench.send({0xAD, 16, 0x00, 0x00});
    bench.forget();
    bench.qx.keyboard_send(kRightCtrl, bench.now);
    bench.run();
    EXPECT_EQ(bench.bytes(), kRightCtrl);
  }
}

TEST(Inputs, TypeTheirEepromKeyPressedOnActivationReleasedOnRelease) {
  Bench bench;
  bench.qx.set_input(0, true, bench.now);   // A
  bench.qx.set_input(0, true, bench.now);   // no change, nothing sent
  bench.qx.set_input(36, true, bench.now);  // Up, after an E0 prefix
  bench.qx.set_input(36, false, bench.now);
  bench.qx.set_input(0, false, bench.now);
  bench.run();
  // The codes keep the order of the calls: Up, pressed last, is let go before A.
  EXPECT_THAT(bench.bytes(), ElementsAre(0x1C, 0xE0, 0x75, 0xE0, 0xF0, 0x75, 0xF0, 0x1C));
}

TEST(Inputs, NullKeyCodeSendsNothingAndRaisesItsFlag) {
  Bench bench;
  bench.qx.set_eeprom(3, 0x00);
  bench.qx.set_input(3, true, bench.now);
  bench.run();
  EXPECT_THAT(bench.bytes(), IsEmpty());
  EXPECT_EQ(bench.qx.peek(13) & 0x01, 0x01);  // FREAK_H: joyinput with null key code
  EXPECT_THAT(bench.qx.status().active_inputs, ElementsAre(3));
}

TEST(Trace, NamesPassedOnKeysAndTheirSource) {
  Bench bench;
  // Three bytes make three trace lines; the key is named at the last one, once both prefixes are
  // known.
  bench.qx.keyboard_send(std::vector<uint8_t>{0xE0, 0xF0, 0x14}, bench.now);
  bench.qx.set_input(5, true, bench.now);
  bench.run();
  std::vector<std::string> meanings;
  for (const auto& t : bench.qx.trace().lines()) meanings.push_back(t.meaning);
  EXPECT_THAT(meanings, ElementsAre("extended prefix (keyboard)", "break prefix (keyboard)",
                                    "key RightCtrl break (keyboard)", "key F make (input 5)"));
}

}  // namespace
}  // namespace qxsim::test
