// LEVELSET on the test bench: the byte it leaves in PORT A, the pins the QX drives from it, and
// the usage text for every syntax error, with nothing sent then.
#include "levelset/levelset.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/harness.h"

namespace {

constexpr int port_a = 5;

const std::string usage =
    "\nSyntax error - AUX output not set"
    "\nLEVELSET 0  for AUX1 low  & AUX2 low\n"
    "LEVELSET 1  for AUX1 high & AUX2 low\n"
    "LEVELSET 2  for AUX1 low  & AUX2 HI-Z\n"
    "LEVELSET 3  for AUX1 high & AUX2 HI-Z\n\n"
    "The pin closest to AUX label is AUX1.\n"
    "The middle pin is ground.\n"
    "and the last pin is AUX2 (open drain output).\n";

const std::string verbose_lines =
    "\nLEVELSET program revision V2.00"
    "\nQXIO program revision V2.00"
    "\nACK time limit is 60 mS";

// The tables hold the command line after the program's name.
int run_levelset(qxbench::Harness& bench, std::vector<std::string> args) {
  args.insert(args.begin(), "levelset");
  return bench.run(levelset_main, args);
}

// Whether the command line is taken for a usage error before the program runs, and so gets no line.
bool usage_error(std::vector<std::string> args) {
  args.insert(args.begin(), "levelset");
  qxbench::Harness check;
  return check.run([](int argc, char** argv) { return int(levelset_usage_error(argc, argv)); },
                   args) == 1;
}

struct LevelCase {
  std::vector<std::string> args;  // after the program's name
  uint8_t port_a;
  bool aux1_high;
  bool aux2_hi_z;
  std::string output;
};

void PrintTo(const LevelCase& c, std::ostream* os) {
  for (const auto& a : c.args) *os << '[' << a << ']';
}

class LevelsetSets : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelsetSets, WritesTheWholeOfPortAAndTheQxDrivesThePins) {
  const LevelCase& c = GetParam();
  qxbench::Harness bench;
  // DATA, CLOCK and bits 5 to 7 set, LOAD clear: every run rewrites all of them.
  bench.qx().poke(port_a, 0xFB, bench.now());

  EXPECT_EQ(run_levelset(bench, c.args), 0);
  EXPECT_FALSE(usage_error(c.args));
  EXPECT_EQ(bench.output(), c.output);
  EXPECT_EQ(bench.qx().peek(port_a), c.port_a);
  const auto status = bench.qx().status();
  EXPECT_EQ(status.aux1_high, c.aux1_high);
  EXPECT_EQ(status.aux2_hi_z, c.aux2_hi_z);
  // One RAM write: command, address, high nibble, low nibble.
  EXPECT_EQ(bench.sent(),
            (std::vector<uint8_t>{0xAD, port_a, uint8_t(c.port_a >> 4), uint8_t(c.port_a & 0x0F)}));
}

INSTANTIATE_TEST_SUITE_P(
    Levels, LevelsetSets,
    ::testing::Values(
        LevelCase{{"0"}, 4, false, false, "\nSetting AUX output to 0"},
        LevelCase{{"1"}, 12, true, false, "\nSetting AUX output to 1"},
        LevelCase{{"2"}, 20, false, true, "\nSetting AUX output to 2"},
        LevelCase{{"3"}, 28, true, true, "\nSetting AUX output to 3"},
        // Only the first character of the level counts, and later non-switches are ignored.
        LevelCase{{"25"}, 20, false, true, "\nSetting AUX output to 2"},
        LevelCase{{"2x"}, 20, false, true, "\nSetting AUX output to 2"},
        LevelCase{{"1", "3"}, 12, true, false, "\nSetting AUX output to 1"},
        // Switches go anywhere; -q hides only the progress line.
        LevelCase{{"-q", "3"}, 28, true, true, ""},
        LevelCase{{"1", "-v"}, 12, true, false, verbose_lines + "\nSetting AUX output to 1"},
        LevelCase{{"-X", "0"}, 4, false, false, "\nSetting AUX output to 0"}),
    [](const auto& info) { return "Levelset_" + qxtest::words_name(info.param.args); });

struct SyntaxCase {
  std::vector<std::string> args;
  std::string output;
};

void PrintTo(const SyntaxCase& c, std::ostream* os) {
  for (const auto& a : c.args) *os << '[' << a << ']';
}

class LevelsetRefuses : public ::testing::TestWithParam<SyntaxCase> {};

TEST_P(LevelsetRefuses, PrintsTheUsageEndsWith16AndSendsNothing) {
  const SyntaxCase& c = GetParam();
  qxbench::Harness bench;
  const uint8_t before = bench.qx().peek(port_a);

  EXPECT_EQ(run_levelset(bench, c.args), 16);
  EXPECT_TRUE(usage_error(c.args));
  EXPECT_EQ(bench.output(), c.output);
  EXPECT_TRUE(bench.sent().empty());
  EXPECT_EQ(bench.qx().peek(port_a), before);
}

INSTANTIATE_TEST_SUITE_P(SyntaxErrors, LevelsetRefuses,
                         ::testing::Values(SyntaxCase{{}, usage}, SyntaxCase{{"4"}, usage},
                                           SyntaxCase{{"x"}, usage}, SyntaxCase{{""}, usage},
                                           SyntaxCase{{"-q"}, usage},
                                           SyntaxCase{{"-a0", "-q"}, usage},
                                           // The switches are read before the level is looked for.
                                           SyntaxCase{{"-v"}, verbose_lines + usage},
                                           SyntaxCase{{"-v", "9"}, verbose_lines + usage}),
                         [](const auto& info) {
                           return "Levelset_" + qxtest::words_name(info.param.args);
                         });

}  // namespace
