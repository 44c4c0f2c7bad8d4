// The display loop: the digits of each code byte as typed, EEPROM codes, bad codes, periods, line
// breaks, and the keys that end it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "bench.h"
#include "codeshow/codeshow.h"
#include "pc/bios.h"
#include "tests/support/harness.h"

namespace codeshow_test {
namespace {

constexpr uint8_t esc_press = 0x76;

struct DisplayCase {
  const char* name;
  std::vector<Bytes> actions;  // key actions on the keyboard behind the QX, before Esc
  std::string lower;           // shown with the QX typing lower-case digits
  std::string upper;           // shown with the QX typing capitals
};

const DisplayCase display_cases[] = {
    {"A", {{0x1C}, {0xF0, 0x1C}}, "1c(1c).f01c.", "1C(1c).F01C."},
    {"RightCtrl", {{0xE0, 0x14}, {0xE0, 0xF0, 0x14}}, "e014(94).e0f014.", "E014(94).E0F014."},
    {"Enter", {{0x5A}, {0xF0, 0x5A}}, "5a(5a).f05a.\n", "5A(5a).F05A.\n"},
    {"KeypadEnter", {{0xE0, 0x5A}, {0xE0, 0xF0, 0x5A}}, "e05a(da).e0f05a.\n", "E05A(da).E0F05A.\n"},
    {"PrintScreen", {{0xE0, 0x12, 0xE0, 0x7C}}, "e012e07c(fc).", "E012E07C(fc)."},
    {"ByteE1", {{0xE1}}, "e1(BAD).", "E1(BAD)."},
    // Extended high digits 0 and 1 stay among the digits, 2 to 7 become letters.
    {"LeftGuiAndInsert", {{0xE0, 0x1F}, {0xE0, 0x70}}, "e01f(9f).e070(f0).", "E01F(9f).E070(f0)."},
    // The skipped 12 after E0 F0 leaves the release pending: the next code gets no EEPROM code.
    {"ReleaseEndingInSkippedShift", {{0xE0, 0xF0, 0x12}, {0x1C}}, "e0f0121c.", "E0F0121C."},
    {"BadByteAfterRelease", {{0xF0, 0xE1}}, "f0e1(BAD).", "F0E1(BAD)."},
};

void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.name; }

class Display : public ::testing::TestWithParam<DisplayCase> {
 protected:
  std::string run_with(bool hex_upper) {
    qxbench::Harness::Setup setup;
    setup.qx.hex_upper = hex_upper;
    qxbench::Harness bench(setup);
    std::vector<Bytes> actions = GetParam().actions;
    actions.push_back({esc_press});
    press(bench, actions);
    EXPECT_EQ(bench.run(codeshow_main, {"codeshow"}), 0);
    EXPECT_TRUE(bench.output().ends_with("\nRestoring Normal operation\nComplete."));
    return shown(bench);
  }
};

TEST_P(Display, ShowsLowerCaseDigits) { EXPECT_EQ(run_with(false), GetParam().lower + "76(76)."); }

// Echoed and printed digits appear as the QX typed them; the EEPROM code is always lower case.
TEST_P(Display, ShowsCapitalsAsTypedAndTheEepromCodeInLowerCase) {
  EXPECT_EQ(run_with(true), GetParam().upper + "76(76).");
}

INSTANTIATE_TEST_SUITE_P(KeyActions, Display, ::testing::ValuesIn(display_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DisplayLineBreak, EndsTheLineAfterEnterIsReleasedAndTheNextKeyStartsANewOne) {
  qxbench::Harness bench;
  press(bench, {{0x1C}, {0x5A}, {0xF0, 0x5A}, {0x1C}, {esc_press}});
  EXPECT_EQ(bench.run(codeshow_main, {"codeshow"}), 0);
  // The banner takes rows 1 to 6; the display starts on row 7.
  EXPECT_EQ(bench.screen_row(7), "1c(1c).5a(5a).f05a.");
  EXPECT_EQ(bench.screen_row(8), "1c(1c).76(76).");
}

TEST(DisplayEnd, ReleaseOfEscAlsoEndsItAndLaterKeysAreNotShown) {
  qxbench::Harness bench;
  press(bench, {{0xF0, 0x76}, {0x1C}});
  EXPECT_EQ(bench.run(codeshow_main, {"codeshow"}), 0);
  EXPECT_EQ(shown(bench), "f076.");
  EXPECT_TRUE(bench.output().ends_with("\nComplete."));
}

TEST(DisplayEnd, EscAfterAPrefixStillEnds) {
  qxbench::Harness bench;
  press(bench, {{0xE0, 0x76}});
  EXPECT_EQ(bench.run(codeshow_main, {"codeshow"}), 0);
  EXPECT_EQ(shown(bench), "e076(f6).");
}

TEST(DisplayUserKeys, KeysTypedByTheUserAreShownAsTheirCodes) {
  qxbench::Harness bench;
  bench.at(first_key, [&bench] { bench.user_types("A\x1b"); });
  EXPECT_EQ(bench.run(codeshow_main, {"codeshow"}), 0);
  // Shift held around the capital.
  EXPECT_EQ(shown(bench), "12(12).1c(1c).f01c.f012.76(76).");
}

// The second character of a pair is taken as a signed character: one of 128 and up (as Alt and
// the keypad type) is below 1, like a time-out, and ends the display with "Error"; 127 is still a
// character, shown and found bad.
TEST(DisplaySecondCharacter, OfCode128AndUpEndsTheDisplayWithError) {
  struct Case {
    uint8_t second;
    std::string shown;
  };
  for (const Case& c : {Case{0x80, "e\nError"}, Case{0xE9, "e\nError"}, Case{0xFF, "e\nError"},
                        Case{0x7F, "e\x7f(BAD).76(76)."}}) {
    SCOPED_TRACE(c.second);
    qxbench::Harness bench;
    bench.at(first_key, [&bench] { bench.bios().store_keystroke('e', 0x12); });
    bench.at(first_key + 10ms, [&bench, &c] { bench.bios().store_keystroke(c.second, 0); });
    press(bench, {{}, {esc_press}});
    EXPECT_EQ(bench.run(codeshow_main, {"codeshow"}), 0);
    EXPECT_EQ(shown(bench), c.shown);
    EXPECT_TRUE(bench.output().ends_with("\nRestoring Normal operation\nComplete."));
    EXPECT_EQ(bench.qx().peek(com_stat), 0);
  }
}

}  // namespace
}  // namespace codeshow_test
