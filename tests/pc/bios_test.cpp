/*
 * Feeds keyboard scan codes (set 1) byte by byte to a BIOS model and checks what a program would
 * see of them. The table cases compare the characters taken out of the key buffer; the other tests
 * look at the flag byte, the shift state and a full buffer. Each test starts with a new model,
 * because held keys and locks carry over from one byte to the next.
 */
#include "pc/bios.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
  const char* what;
  std::vector<uint8_t> set1;
  std::vector<int> chars;  // as getch gives them
};

class BiosKeys : public testing::TestWithParam<Case> {};

TEST_P(BiosKeys, TypeWhatABiosTypes) {
  pc::Bios bios;
  for (uint8_t byte : GetParam().set1) bios.on_byte(byte);
  std::vector<int> got;
  while (auto c = bios.take_char()) got.push_back(*c);
  EXPECT_EQ(got, GetParam().chars);
}

// A release is the press code plus 0x80, so 0x1E is followed by 0x9E. In the Caps Lock case the
// lock makes the first a an A, and Shift held on top of it turns the next back to a. Keypad 7
// gives 0 and 0x47 until the press 0x45 turns Num Lock on. Cases that end in 0x1E show that the
// bytes before it left no Shift or Ctrl behind.
INSTANTIATE_TEST_SUITE_P(
    Keys, BiosKeys,
    testing::Values(
        Case{"a press and release", {0x1E, 0x9E}, {'a'}},
        Case{"Shift around a", {0x2A, 0x1E, 0x9E, 0xAA}, {'A'}},
        Case{"right Shift around 1", {0x36, 0x02, 0x82, 0xB6}, {'!'}},
        Case{"a after Shift released", {0x2A, 0xAA, 0x1E}, {'a'}},
        Case{"Caps Lock then a, then Shift a", {0x3A, 0xBA, 0x1E, 0x2A, 0x1E}, {'A', 'a'}},
        Case{"Ctrl C", {0x1D, 0x2E}, {3}},
        Case{"extended Up gives 0 then its code", {0xE0, 0x48, 0xE0, 0xC8}, {0, 0x48}},
        Case{"F1 gives 0 then its code", {0x3B}, {0, 0x3B}},
        Case{"keypad 7 without and with Num Lock", {0x47, 0x45, 0xC5, 0x47}, {0, 0x47, '7'}},
        Case{"keypad minus whatever Num Lock says", {0x4A}, {'-'}},
        Case{"fake shift around an extended key", {0xE0, 0x2A, 0xE0, 0x52, 0x1E}, {0, 0x52, 'a'}},
        Case{"Pause swallowed whole", {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5, 0x1E}, {'a'}},
        Case{"ACK types nothing", {0xFA}, {}}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so other characters become
      // underscores.
      std::string name;
      for (char c : std::string(info.param.what))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST(Bios, AckSetsBitFourOfTheFlagByteOnly) {
  pc::Bios bios;
  // Bit 0 is set beforehand to show that it survives: 0x01 with 0x10 added is 0x11.
  bios.flags() = 0x01;
  bios.on_byte(0xFA);
  EXPECT_EQ(bios.flags(), 0x11);
  EXPECT_EQ(bios.shift_state(), 0);
}

TEST(Bios, ShiftStateFollowsHeldKeysAndLocks) {
  pc::Bios bios;
  bios.on_byte(0x2A);  // left Shift
  bios.on_byte(0x1D);  // Ctrl
  bios.on_byte(0x38);  // Alt
  bios.on_byte(0x45);  // Num Lock press toggles it
  EXPECT_EQ(bios.shift_state(),
            pc::Bios::kLeftShift | pc::Bios::kCtrl | pc::Bios::kAlt | pc::Bios::kNumLock);
  // The release of left Shift, 0x2A + 0x80.
  bios.on_byte(0xAA);
  EXPECT_EQ(bios.shift_state() & pc::Bios::kLeftShift, 0);
}

TEST(Bios, AFullBufferDropsTheKey) {
  pc::Bios bios;
  // Sixteen presses with no release between them. The buffer holds fifteen, so the b is lost and
  // no earlier key is overwritten.
  for (int i = 0; i < 16; ++i) bios.on_byte(i < 15 ? 0x1E : 0x30);  // fifteen a, then b
  std::string got;
  while (auto c = bios.take_char()) got += static_cast<char>(*c);
  EXPECT_EQ(got, std::string(15, 'a'));
}

}  // namespace
