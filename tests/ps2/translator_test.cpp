// The 8042's translation of the bytes coming off the line from set 2 into set 1.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "ps2/ps2.h"

namespace {

using ::testing::ElementsAreArray;

std::vector<uint8_t> translate(ps2::Translator& t, const std::vector<uint8_t>& set2) {
  std::vector<uint8_t> set1;
  for (uint8_t b : set2)
    if (auto out = t.feed(b)) set1.push_back(*out);
  return set1;
}

struct TranslationCase {
  const char* what;
  std::vector<uint8_t> set2;
  std::vector<uint8_t> set1;
};

class Translation : public ::testing::TestWithParam<TranslationCase> {};

TEST_P(Translation, GivesTheSet1Bytes) {
  ps2::Translator t;
  EXPECT_THAT(translate(t, GetParam().set2), ElementsAreArray(GetParam().set1));
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, Translation,
    ::testing::Values(
        TranslationCase{
            "shifted A typed", {0x12, 0x1C, 0xF0, 0x1C, 0xF0, 0x12}, {0x2A, 0x1E, 0x9E, 0xAA}},
        TranslationCase{
            "Up pressed and released", {0xE0, 0x75, 0xE0, 0xF0, 0x75}, {0xE0, 0x48, 0xE0, 0xC8}},
        TranslationCase{"F7, the code above 0x7F", {0x83, 0xF0, 0x83}, {0x41, 0xC1}},
        TranslationCase{"answers pass",
                        {0xFA, 0xFE, 0xEE, 0xAA, 0x00, 0xFF},
                        {0xFA, 0xFE, 0xEE, 0xAA, 0x00, 0xFF}},
        // An ACK arriving between F0 and its code leaves the release to the code.
        TranslationCase{"ACK inside a release", {0xF0, 0xFA, 0x1C, 0x1C}, {0xFA, 0x9E, 0x1E}},
        TranslationCase{"Pause prefix passes", {0xE1, 0x14, 0x77}, {0xE1, 0x1D, 0x45}}),
    [](const auto& info) {
      std::string name;
      for (char c : std::string(info.param.what)) name += std::isalnum(c) ? c : '_';
      return name;
    });

TEST(KeyTranslation, EveryKeyPressAndReleaseGivesItsSet1Codes) {
  ps2::Translator t;
  for (const ps2::Key& key : ps2::keys()) {
    std::vector<uint8_t> set2 = ps2::make_codes(key);
    auto brk = ps2::break_codes(key);
    set2.insert(set2.end(), brk.begin(), brk.end());
    std::vector<uint8_t> set1;
    if (key.extended)
      set1 = {0xE0, key.set1, 0xE0, uint8_t(key.set1 | 0x80)};
    else
      set1 = {key.set1, uint8_t(key.set1 | 0x80)};
    EXPECT_THAT(translate(t, set2), ElementsAreArray(set1)) << key.name;
  }
}

TEST(Set2ToSet1, CodesWithNoKeyPassUnchanged) {
  for (uint8_t code : {0x00, 0x02, 0x7F, 0x80, 0x84, 0xFA})
    EXPECT_EQ(ps2::set2_to_set1(code), code) << int(code);
}

}  // namespace
