// Reading the QX's revision and EEPROM, and switching its keyboard output off and on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "qxio/qxio.h"
#include "scripted_qx.h"
#include "tests/support/case_name.h"
#include "tests/support/harness.h"

namespace inbits_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The scripted QX finds its reply, and the tests find the time a command was sent, by these
// command bytes.
constexpr uint8_t eeprom_read = 0xA2;
constexpr uint8_t revision_read = 0xAF;

// Values the globals hold before the call, so that what the call leaves alone shows.
constexpr int16_t inputs_before = 99;
// Sample bytes run from 0 to 255, so a negative value left in EEPROM cannot be taken for one that
// was read.
constexpr int16_t eeprom_before = -7;
// An entry function gets only argc and argv, so a test that needs another firmware number hands it
// to eeprom_entry through this variable.
int16_t software_before = 0;

// Each entry function stands in for a program's main: it lets the switches in argv take effect,
// puts known values in the globals, and returns the library call's result as the result of
// bench.run.
int revision_entry(int argc, char** argv) {
  set_io_parameters(argc, argv);
  num_of_inputs = inputs_before;
  return getQXrevision();
}

int eeprom_entry(int argc, char** argv) {
  set_io_parameters(argc, argv);
  QXsoftware = software_before;
  for (int16_t& byte : EEPROM) byte = eeprom_before;
  return getEEPROM();
}

int disable_entry(int argc, char** argv) {
  set_io_parameters(argc, argv);
  return comout_disable();
}

int enable_entry(int argc, char** argv) {
  set_io_parameters(argc, argv);
  return comout_enable();
}

std::string repeat(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// ---- Revision --------------------------------------------------------------------------------

struct RevisionCase {
  std::string reply;
  // 0 for a good reply, -1 when the characters stop coming, -2 when one is refused.
  int result;
  // The first seven characters, with V stored in lower case. A capital V in an expected value
  // therefore shows that the read stopped before that position was stored.
  std::string revision;
  // Positions 3, 5 and 6 count as hundreds, tens and units, each less the code of '0'. "40V1.03"
  // gives 100 + 0 + 3 = 103. In "40V10.3" position 5 is the point, two below '0', so the sum is
  // 100 - 20 + 3 = 83.
  int software;
  int inputs;
  std::string output;
};

// GoogleTest finds PrintTo through the argument's namespace, so it has to stay in the same
// namespace as the struct. Failures then show the reply instead of raw bytes.
void PrintTo(const RevisionCase& c, std::ostream* os) { *os << '"' << c.reply << '"'; }

class Revision : public ::testing::TestWithParam<RevisionCase> {};

TEST_P(Revision, StoresWhatPassedAndReportsTheFault) {
  const RevisionCase& c = GetParam();
  qxbench::Harness bench;
  ScriptedQx qx(bench);
  qx.reply(revision_read, c.reply);

  EXPECT_EQ(bench.run(revision_entry, {"t"}), c.result);
  EXPECT_STREQ(QXrevision, c.revision.c_str());
  EXPECT_EQ(QXsoftware, c.software);
  EXPECT_EQ(num_of_inputs, c.inputs);
  EXPECT_EQ(bench.output(), c.output);
  // One command even when the reply is refused or times out: getQXrevision leaves any further
  // attempt to its caller.
  EXPECT_EQ(qx.times_of(revision_read).size(), 1u);
}

// In both the revision and the EEPROM table this message goes with the result -1.
const std::string timeout = "\nGetkey Timeout error";

// The refused replies fail one position further on each time. "63V1.03/" stores the 6 and stops at
// the 3, which gives "60V0.00"; "64W1.03/" has a whole model number, so the count of inputs is
// already 64 when the W is refused.
INSTANTIATE_TEST_SUITE_P(
    Replies, Revision,
    ::testing::Values(RevisionCase{"\\40V1.03/", 0, "40v1.03", 103, 40, ""},
                      RevisionCase{"40V1.03/", 0, "40v1.03", 103, 40, ""},
                      RevisionCase{"\\\\64v2.10 rev B/", 0, "64v2.10", 210, 64, ""},
                      // The other two models leave the count of inputs as it was.
                      RevisionCase{"44V1.03/", 0, "44v1.03", 103, inputs_before, ""},
                      RevisionCase{"60V1.03/", 0, "60v1.03", 103, inputs_before, ""},
                      // Positions 3, 5 and 6 make the number, whatever they hold.
                      RevisionCase{"40V10.3/", 0, "40v10.3", 83, 40, ""},
                      // A failure leaves the positions stored before it.
                      RevisionCase{"50V1.03/", -2, "00V0.00", 0, inputs_before, "\nIllegal Model#"},
                      RevisionCase{"63V1.03/", -2, "60V0.00", 0, inputs_before, "\nIllegal Model#"},
                      RevisionCase{"64W1.03/", -2, "64V0.00", 0, 64, "\nIllegal REV"},
                      RevisionCase{"40V1.x3/", -2, "40v1.00", 0, 40, "\nIllegal version#"},
                      RevisionCase{"", -1, "00V0.00", 0, inputs_before, timeout},
                      RevisionCase{"40V1.", -1, "40v1.00", 0, 40, timeout},
                      // Only the end marker was missing: revision and number are already in.
                      RevisionCase{"40V1.03", -1, "40v1.03", 103, 40, timeout}),
    [](const auto& info) { return "Reply" + qxtest::case_name(info.param.reply); });

// The switches change only what is printed: with -qq the refused reply still returns -2. Each half
// has a bench of its own, so the output compared is that of one run.
TEST(RevisionMessages, QuietSuppressesTheFaultVerboseShowsTheSteps) {
  {
    qxbench::Harness bench;
    ScriptedQx qx(bench);
    qx.reply(revision_read, "50V1.03/");
    EXPECT_EQ(bench.run(revision_entry, {"t", "-qq"}), -2);
    EXPECT_EQ(bench.output(), "");
  }
  {
    qxbench::Harness bench;
    ScriptedQx qx(bench);
    qx.reply(revision_read, "40V1.03/");
    EXPECT_EQ(bench.run(revision_entry, {"t", "-v"}), 0);
    EXPECT_EQ(bench.output(), "\nReading QX's revision number\nQX revision is 40v1.03");
  }
}

TEST(RevisionFromSimulator, ModelAndFirmwareComeThrough) {
  qxbench::Harness::Setup setup;
  setup.qx.model = 64;
  setup.qx.firmware = "2.10";
  qxbench::Harness bench(setup);
  EXPECT_EQ(bench.run(revision_entry, {"t"}), 0);
  EXPECT_STREQ(QXrevision, "64v2.10");
  EXPECT_EQ(QXsoftware, 210);
  EXPECT_EQ(num_of_inputs, 64);
}

// ---- EEPROM ----------------------------------------------------------------------------------

int16_t sample_byte(int i) { return static_cast<int16_t>((i * 37 + 11) & 0xFF); }

// The first `count` sample bytes as hex pairs, in both cases.
std::string sample_pairs(int count) {
  // The sample starts 11, 48, 85, 122, so four pairs read "0B30557a". The factor 37 is odd, which
  // keeps all 64 bytes different, and a byte stored in the wrong place shows.
  std::string text;
  for (int i = 0; i < count; ++i) {
    // Two digits and the terminating zero; sample_byte stays below 256, so a pair always fits.
    char pair[3];
    std::snprintf(pair, sizeof pair, i % 2 ? "%02x" : "%02X", sample_byte(i));
    text += pair;
  }
  return text;
}

struct EepromCase {
  const char* name;
  std::string reply;
  int result;
  int bytes_new;  // EEPROM[0] up to this one hold the sample, the rest their former value
  std::string output;
};

void PrintTo(const EepromCase& c, std::ostream* os) { *os << '"' << c.reply << '"'; }

class Eeprom : public ::testing::TestWithParam<EepromCase> {};

TEST_P(Eeprom, KeepsEachByteAsItsPairArrives) {
  const EepromCase& c = GetParam();
  qxbench::Harness bench;
  ScriptedQx qx(bench);
  qx.reply(eeprom_read, c.reply);

  EXPECT_EQ(bench.run(eeprom_entry, {"t"}), c.result);
  // All 64 places are checked, so a write past the last good pair shows too. In "EndsInsideAPair"
  // the lone 7 must not reach EEPROM[3], which still holds -7.
  for (int i = 0; i < 64; ++i)
    EXPECT_EQ(EEPROM[i], i < c.bytes_new ? sample_byte(i) : eeprom_before) << "byte " << i;
  EXPECT_EQ(bench.output(), c.output);
}

// The bad digits are the characters just past the valid ranges: g follows f, and the colon follows
// 9. One stands first in its pair, the other second, and either way only the two bytes before are
// kept. With 2 + 1 + 61 pairs the reply has its full length, so nothing but the digit can fail it.
INSTANTIATE_TEST_SUITE_P(
    Replies, Eeprom,
    ::testing::Values(
        EepromCase{"AllPairs", "X" + sample_pairs(64) + "X", 0, 64, ""},
        // Whatever follows the last pair is skipped up to the end marker.
        EepromCase{"TrailingTextSkipped", "x" + sample_pairs(64) + "0F 12-!x", 0, 64, ""},
        EepromCase{"EndsAfterThreePairs", "X" + sample_pairs(3), -1, 3, timeout},
        EepromCase{"EndsInsideAPair", "X" + sample_pairs(3) + "7", -1, 3, timeout},
        EepromCase{"NoEndMarker", "X" + sample_pairs(64), -1, 64, timeout},
        EepromCase{"WrongStart", "Y" + sample_pairs(64) + "X", -2, 0, "\nIllegal start char#"},
        // A bad digit is refused without a word.
        EepromCase{"LetterPastF", "X" + sample_pairs(2) + "g0" + sample_pairs(61) + "X", -2, 2, ""},
        EepromCase{"ColonForADigit", "X" + sample_pairs(2) + "0:" + sample_pairs(61) + "X", -2, 2,
                   ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EepromFromSimulator, ReadsAllSixtyFourBytes) {
  qxbench::Harness bench;
  for (int i = 0; i < 64; ++i) bench.qx().set_eeprom(i, static_cast<uint8_t>(sample_byte(i)));
  EXPECT_EQ(bench.run(eeprom_entry, {"t", "-v"}), 0);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(EEPROM[i], sample_byte(i)) << "byte " << i;
  EXPECT_EQ(bench.output(), "\nReading QX's EEPROM");
}

// Firmware before 1.03 gets a pause of a hundredth before the command and after the reply. The
// bench's clock starts on a whole hundredth, so the first pause lasts exactly one.
TEST(EepromPacing, OnlyFirmwareBelow103IsPaced) {
  struct Timing {
    Micros lead;  // start to the command
    Micros tail;  // command to the end of the read
  };
  // software_before has to be set before the run, because eeprom_entry copies it into QXsoftware
  // just before the read.
  auto timing = [](int16_t software) {
    software_before = software;
    qxbench::Harness bench;
    ScriptedQx qx(bench);
    qx.reply(eeprom_read, "X" + sample_pairs(64) + "X");
    EXPECT_EQ(bench.run(eeprom_entry, {"t"}), 0);
    // Used as the lead without subtracting a start time, so the lead counts from the bench clock's
    // zero.
    Micros sent = qx.times_of(eeprom_read).at(0);
    return Timing{sent, bench.now() - sent};
  };
  // 103 is the lowest number that goes unpaced, and 102 below is the highest that is paced; 200
  // and 0 stand well to either side.
  Timing unpaced = timing(103);
  EXPECT_LT(unpaced.lead, 10ms);
  EXPECT_EQ(timing(200).tail, unpaced.tail);
  for (int16_t software : {0, 102}) {
    Timing paced = timing(software);
    EXPECT_GE(paced.lead, 10ms) << software;
    EXPECT_GT(paced.tail, unpaced.tail) << software;
    // The pause after the reply can begin part way through a hundredth and so last less than 10
    // ms. That is why the tail need only be longer than the unpaced one, by 11 ms at most.
    EXPECT_LE(paced.tail, unpaced.tail + 11ms) << software;
  }
  // Later EEPROM tests in the same process would otherwise run with the last number tried here.
  software_before = 0;
}

// ---- Output control --------------------------------------------------------------------------

TEST(ComoutDisable, SwitchesTheOutputOffAndChecksIt) {
  qxbench::Harness bench;
  EXPECT_EQ(bench.run(disable_entry, {"t", "-v"}), 0);
  EXPECT_EQ(bench.qx().peek(com_stat), 4);
  EXPECT_EQ(bench.output(), "\nDisabling Comout....Done");
}

// 20 is output off with another bit set: not what was written, so the attempt failed.
TEST(ComoutDisable, GivesUpAfterFiveAttemptsAndPutsTheOutputBackOn) {
  qxbench::Harness bench;
  ScriptedQx qx(bench);
  // The reply is in hex: 14 is 20, bit 4 on top of the 4 that was written.
  qx.ram_reply(com_stat, "14");
  EXPECT_EQ(bench.run(disable_entry, {"t", "-v"}), -1);
  // Five attempts write 4, and the closing 0 switches the output on again so that a failed call
  // does not leave the keyboard cut off.
  EXPECT_THAT(qx.writes_to(com_stat), ElementsAre(4, 4, 4, 4, 4, 0));
  // Only the read command's answer is scripted; peek looks at the simulator's own register, where
  // the writes did arrive.
  EXPECT_EQ(bench.qx().peek(com_stat), 0);
  EXPECT_EQ(bench.output(), "\nDisabling Comout.." + repeat("Retry...", 5) + "..Failed");
}

TEST(ComoutEnable, SwitchesTheOutputOnAndChecksIt) {
  qxbench::Harness bench;
  // The output starts switched off, so the 0 expected below can only come from the call.
  bench.qx().poke(com_stat, 4, bench.now());
  EXPECT_EQ(bench.run(enable_entry, {"t", "-v"}), 0);
  EXPECT_EQ(bench.qx().peek(com_stat), 0);
  EXPECT_EQ(bench.output(), "\nEnabling Comout....Done");
}

struct EnableFailure {
  const char* option;  // nullptr: none
  std::string output;
};

void PrintTo(const EnableFailure& c, std::ostream* os) {
  *os << (c.option ? c.option : "no switch");
}

class ComoutEnableFailing : public ::testing::TestWithParam<EnableFailure> {};

TEST_P(ComoutEnableFailing, TriesTenTimesThenSaysSo) {
  qxbench::Harness bench;
  ScriptedQx qx(bench);
  qx.ram_reply(com_stat, "04");
  const char* option = GetParam().option;
  // A null option must not reach the argument list, since a std::string cannot be built from a
  // null pointer.
  int result = option ? bench.run(enable_entry, {"t", option}) : bench.run(enable_entry, {"t"});
  EXPECT_EQ(result, -1);
  // The parentheses matter: they make ten zeros, where braces would make the two elements 10 and
  // 0.
  EXPECT_THAT(qx.writes_to(com_stat), ElementsAreArray(std::vector<uint8_t>(10, 0)));
  EXPECT_EQ(bench.output(), GetParam().output);
}

const std::string warning = "\nWarning - Comout may still be disabled!!!";

// With -v the closing "..Unverified" takes the place of the warning; the other three rows must
// print the warning and nothing else.
INSTANTIATE_TEST_SUITE_P(Switches, ComoutEnableFailing,
                         ::testing::Values(EnableFailure{"-v", "\nEnabling Comout.." +
                                                                   repeat("Retry...", 10) +
                                                                   "..Unverified"},
                                           EnableFailure{nullptr, warning},
                                           // The keyboard may be dead: no switch keeps this quiet.
                                           EnableFailure{"-q", warning},
                                           EnableFailure{"-qq", warning}),
                         [](const auto& info) {
                           const char* option = info.param.option;
                           return option ? qxtest::case_name(option) : std::string("NoSwitch");
                         });

// Disabling pauses 5 hundredths after each failed attempt on top of the 5 inside it; enabling
// goes straight on.
TEST(ComoutPauses, OnlyDisablingPausesBetweenAttempts) {
  // Returns the times from each RAM write to the next, one fewer than the writes. Every read-back
  // fails, so all attempts are made.
  auto gaps = [](int (*entry)(int, char**), const char* read_back) {
    qxbench::Harness bench;
    ScriptedQx qx(bench);
    qx.ram_reply(com_stat, read_back);
    bench.run(entry, {"t"});
    std::vector<Micros> writes = qx.times_of(0xAD);
    std::vector<Micros> between;
    for (size_t i = 1; i < writes.size(); ++i) between.push_back(writes[i] - writes[i - 1]);
    return between;
  };
  std::vector<Micros> disabling = gaps(disable_entry, "14");
  std::vector<Micros> enabling = gaps(enable_entry, "04");
  // Disabling makes six writes, five of 4 and the final 0, so the pause after the fifth failure is
  // measured as well. Enabling makes ten writes and so has nine gaps.
  ASSERT_EQ(disabling.size(), 5u);
  ASSERT_EQ(enabling.size(), 9u);
  Micros longest_enabling = *std::max_element(enabling.begin(), enabling.end());
  EXPECT_GE(*std::min_element(enabling.begin(), enabling.end()), 50ms);
  // Five hundredths on a clock of hundredths last at least 40 ms, as the first may be nearly over
  // when the pause begins. Setting the shortest gap of one against the longest of the other makes
  // the difference hold for every pair of gaps.
  EXPECT_GE(*std::min_element(disabling.begin(), disabling.end()), longest_enabling + 40ms);
}

}  // namespace
}  // namespace inbits_test
