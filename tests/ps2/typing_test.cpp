// The keys that type each character, and the bytes of pressing and releasing them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ps2/ps2.h"
#include "tests/support/case_name.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct StrokeCase {
  char c;
  std::string_view key;
  bool shift;
};

class StrokeForChar : public ::testing::TestWithParam<StrokeCase> {};

TEST_P(StrokeForChar, PicksTheMainBlockKeyAndShift) {
  auto [c, key, shift] = GetParam();
  auto stroke = ps2::stroke_for_char(c);
  ASSERT_TRUE(stroke.has_value());
  EXPECT_EQ(stroke->key->name, key);
  EXPECT_EQ(stroke->shift, shift);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, StrokeForChar,
    ::testing::Values(StrokeCase{'a', "A", false}, StrokeCase{'Z', "Z", true},
                      StrokeCase{'0', "0", false},                                  // not KP0
                      StrokeCase{')', "0", true}, StrokeCase{'-', "Minus", false},  // not KPMinus
                      StrokeCase{'_', "Minus", true}, StrokeCase{'+', "Equal", true},  // not KPPlus
                      StrokeCase{'*', "8", true},  // not KPAsterisk
                      StrokeCase{'/', "Slash", false}, StrokeCase{'.', "Period", false},
                      StrokeCase{'~', "Backquote", true}, StrokeCase{'"', "Quote", true},
                      StrokeCase{'|', "Backslash", true}, StrokeCase{' ', "Space", false},
                      StrokeCase{'\r', "Enter", false},  // not KPEnter
                      StrokeCase{'\n', "Enter", false}, StrokeCase{'\t', "Tab", false},
                      StrokeCase{'\b', "Backspace", false}, StrokeCase{'\x1B', "Esc", false}),
    // The stroke, and for a control character the character: ShiftKeyMinus, KeyEnter_Return.
    [](const auto& info) {
      std::string name = (info.param.shift ? "ShiftKey" : "Key") + std::string(info.param.key);
      if (static_cast<unsigned char>(info.param.c) < 0x20)
        name += "_" + qxtest::case_name(std::string(1, info.param.c));
      return name;
    });

TEST(StrokeForCharAll, EveryPrintableCharIsTypedByItsStroke) {
  for (int i = 0x20; i <= 0x7E; ++i) {
    char c = static_cast<char>(i);
    auto stroke = ps2::stroke_for_char(c);
    ASSERT_TRUE(stroke.has_value()) << c;
    EXPECT_FALSE(stroke->key->keypad) << c;
    EXPECT_EQ(stroke->shift ? stroke->key->shifted : stroke->key->plain, c);
  }
}

TEST(StrokeForCharAll, NoKeyForOtherCharacters) {
  for (char c : {'\0', '\x01', '\x7F', static_cast<char>(0x80), static_cast<char>(0xE9)})
    EXPECT_FALSE(ps2::stroke_for_char(c).has_value()) << int(c);
}

TEST(PressRelease, ShiftIsHeldAroundAShiftedCharacter) {
  EXPECT_THAT(ps2::press_codes('A'), ElementsAre(0x12, 0x1C));
  EXPECT_THAT(ps2::release_codes('A'), ElementsAre(0xF0, 0x1C, 0xF0, 0x12));
}

TEST(PressRelease, PlainCharacterHasNoShift) {
  EXPECT_THAT(ps2::press_codes('a'), ElementsAre(0x1C));
  EXPECT_THAT(ps2::release_codes('a'), ElementsAre(0xF0, 0x1C));
}

TEST(PressRelease, NothingForACharacterNoKeyTypes) {
  EXPECT_THAT(ps2::press_codes('\x7F'), IsEmpty());
  EXPECT_THAT(ps2::release_codes('\x7F'), IsEmpty());
}

TEST(MakeBreak, ExtendedKeyCarriesItsPrefixBeforeTheRelease) {
  const ps2::Key* up = ps2::key_by_name("Up");
  ASSERT_NE(up, nullptr);
  EXPECT_THAT(ps2::make_codes(*up), ElementsAre(0xE0, 0x75));
  EXPECT_THAT(ps2::break_codes(*up), ElementsAre(0xE0, 0xF0, 0x75));
}

}  // namespace
