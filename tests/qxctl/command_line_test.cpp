// qxctl's command line: what is a usage error (told in one line, nothing sent, exit 2), help and
// version, and numbers in either base.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/qxctl/bench.h"
#include "tests/support/case_name.h"

namespace {

using qxctltest::run_qxctl;

struct UsageCase {
  std::vector<std::string> args;
  std::string error;  // a part of the one line on standard error
};

void PrintTo(const UsageCase& c, std::ostream* os) {
  for (const auto& a : c.args) *os << '[' << a << ']';
}

class UsageErrors : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrors, AreToldInOneLineAndSendNothing) {
  qxbench::Harness bench;
  const auto outcome = run_qxctl(bench, GetParam().args);
  EXPECT_EQ(outcome.code, 2);
  EXPECT_EQ(outcome.out, "");
  EXPECT_TRUE(outcome.err.starts_with("qxctl: ")) << outcome.err;
  EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
  EXPECT_NE(outcome.err.find(GetParam().error), std::string::npos) << outcome.err;
  EXPECT_TRUE(bench.sent().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Qxctl, UsageErrors,
    ::testing::Values(UsageCase{{}, "a subcommand is required"}, UsageCase{{"bogus"}, "bogus"},
                      UsageCase{{"get", "29", "--bogus"}, "--bogus"}, UsageCase{{"get"}, "ADDR"},
                      UsageCase{{"get", "256"}, "can be written but not read"},
                      UsageCase{{"get", "29", "0x"}, "'0x' is no address"},
                      UsageCase{{"get", "-1"}, "-1"},
                      UsageCase{{"get", "1e2"}, "'1e2' is no address"},
                      UsageCase{{"set", "29"}, "no ADDR=VALUE pair"},
                      UsageCase{{"set", "29=40", "512=1"}, "'512=1': the address is 0 to 511"},
                      UsageCase{{"set", "29=256"}, "the value is 0 to 255"},
                      UsageCase{{"set", "29=40", "16=4"}, "add --force"},
                      UsageCase{{"set", "6=0"}, "add --force"},
                      UsageCase{{"set", "300=1", "--verify"}, "cannot be read back"},
                      UsageCase{{"inputs", "64"}, "'64' is no input"},
                      UsageCase{{"aux", "4"}, "AUX level"}, UsageCase{{"aux", "1", "2"}, "2"},
                      UsageCase{{"watch", "--interval", "5"}, "--interval takes 10"},
                      UsageCase{{"watch", "--idle-timeout", "soon"},
                                "--idle-timeout takes seconds"},
                      UsageCase{{"watch", "-n", "-1"}, "-n takes a count"},
                      UsageCase{{"watch", "--utc", "--monotonic"}, "excludes"},
                      UsageCase{{"get", "29", "--json", "--numeric"}, "excludes"},
                      UsageCase{{"--ack-ms", "5000", "info"}, "--ack-ms takes 0 to 1000"},
                      UsageCase{{"help", "bogus"}, "no subcommand 'bogus'"}),
    [](const auto& info) { return qxtest::words_name(info.param.args); });

struct AnswerCase {
  std::vector<std::string> args;
  std::string text;  // a part of what is printed
};

void PrintTo(const AnswerCase& c, std::ostream* os) {
  for (const auto& a : c.args) *os << '[' << a << ']';
}

class Answers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(Answers, ArePrintedWithoutTouchingTheLine) {
  qxbench::Harness bench;
  const auto outcome = run_qxctl(bench, GetParam().args);
  EXPECT_EQ(outcome.code, 0);
  EXPECT_NE(outcome.out.find(GetParam().text), std::string::npos) << outcome.out;
  EXPECT_EQ(outcome.err, "");
  EXPECT_TRUE(bench.sent().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Qxctl, Answers,
    ::testing::Values(AnswerCase{{"--help"}, "watch"}, AnswerCase{{"-h"}, "Exit status:"},
                      AnswerCase{{"help"}, "eeprom"},
                      AnswerCase{{"help", "set"}, "Usage: qxctl set"},
                      AnswerCase{{"set", "--help"}, "--verify"},
                      AnswerCase{{"set", "16=4", "--help"}, "--force"},
                      AnswerCase{{"-V"}, "QXIO program revision V2.00"},
                      AnswerCase{{"get", "29", "--version"}, "qxctl (QX support suite)"}),
    [](const auto& info) { return qxtest::words_name(info.param.args); });

TEST(Numbers, AreReadInDecimalOrWithHexPrefixAndOptionsGoAnywhere) {
  qxbench::Harness bench;
  const auto outcome = run_qxctl(bench, {"set", "0x1D=0x28", "--ack-ms", "0", "30=012"});
  EXPECT_EQ(outcome.code, 0) << outcome.err;
  // 012 is twelve: no octal.
  EXPECT_EQ(bench.sent(), (std::vector<uint8_t>{0xAD, 29, 2, 8, 0xAD, 30, 0, 12}));
}

TEST(Numbers, ADoubleDashEndsTheOptions) {
  qxbench::Harness bench;
  const auto outcome = run_qxctl(bench, {"-v", "get", "--numeric", "--", "29"});
  EXPECT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "50\n");
}

TEST(Help, TellsTheEnvironmentQxctlReadsAndNotTheLogsDrive) {
  qxbench::Harness bench;
  const auto help = run_qxctl(bench, {"--help"}).out;
  EXPECT_NE(help.find("QX_LINE"), std::string::npos);
  EXPECT_NE(help.find("QX_SERIO_TRANSLATED"), std::string::npos);
  EXPECT_EQ(help.find("QX_DRIVE_C"), std::string::npos);
  EXPECT_NE(help.find("See qxctl(1)"), std::string::npos);
}

}  // namespace
