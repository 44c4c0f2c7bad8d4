// The table of control commands: the usage it shows and the count of arguments it checks, the same
// for a command typed at the shell and one that comes over the socket.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "qxsim/control/table.h"
#include "tests/support/case_name.h"

namespace {

using qxsim::control::Args;

TEST(CommandTable, UsageNestsOptionalArgumentsAndListsOptions) {
  auto usage = [](const char* name) {
    const auto* spec = qxsim::control::find(name);
    return spec ? qxsim::control::usage(*spec) : std::string("no such command");
  };
  EXPECT_EQ(usage("peek"), "peek ADDR [COUNT]");
  EXPECT_EQ(usage("eeprom"), "eeprom [INDEX VALUE]");
  EXPECT_EQ(usage("fault"), "fault KIND STATE [RATE [SEED]]");
  EXPECT_EQ(usage("key"), "key BYTE...");
  EXPECT_EQ(usage("poke"), "poke ADDR VALUE...");
  EXPECT_EQ(usage("trace"), "trace [--follow] [--since-reset] [--last N] [--times] [--vcd FILE]");
  EXPECT_EQ(usage("stop"), "stop");
}

TEST(CommandTable, EveryCommandIsFoundByItsNameOnce) {
  for (const auto& spec : qxsim::control::commands())
    EXPECT_EQ(qxsim::control::find(spec.name), &spec) << spec.name;
  EXPECT_EQ(qxsim::control::find("frobnicate"), nullptr);
}

struct CountCase {
  std::vector<std::string> words;  // the command and its arguments
  std::string refusal;             // "" when the count is right
};

class ArgumentCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(ArgumentCount, IsCheckedBeforeTheArgumentsAreRead) {
  const CountCase& c = GetParam();
  Args args(c.words.begin() + 1, c.words.end());
  auto parsed = qxsim::control::parse(c.words[0], args);
  const auto* refusal = std::get_if<std::string>(&parsed);
  EXPECT_EQ(refusal ? *refusal : "", c.refusal);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ArgumentCount,
    ::testing::Values(
        CountCase{{"peek", "29"}, ""}, CountCase{{"peek", "29", "2"}, ""},
        CountCase{{"peek"}, "peek: ADDR is missing (usage: qxsim peek ADDR [COUNT])"},
        CountCase{{"peek", "29", "2", "3"},
                  "peek: too many arguments (usage: qxsim peek ADDR [COUNT])"},
        // Optional arguments that go together come together.
        CountCase{{"eeprom"}, ""}, CountCase{{"eeprom", "3", "28"}, ""},
        CountCase{{"eeprom", "3"}, "eeprom: VALUE is missing (usage: qxsim eeprom [INDEX VALUE])"},
        // Nested ones may stop after any.
        CountCase{{"fault", "garble", "on"}, ""}, CountCase{{"fault", "garble", "on", "30"}, ""},
        CountCase{{"fault", "garble", "on", "30", "7"}, ""},
        CountCase{{"fault", "garble", "on", "30", "7", "9"},
                  "fault: too many arguments (usage: qxsim fault KIND STATE [RATE [SEED]])"},
        CountCase{{"key", "1C", "F0", "1C"}, ""},
        CountCase{{"key"}, "key: BYTE is missing (usage: qxsim key BYTE...)"},
        CountCase{{"poke", "29", "18", "71"}, ""},
        CountCase{{"poke", "29"}, "poke: VALUE is missing (usage: qxsim poke ADDR VALUE...)"},
        // Options and their values are no arguments.
        CountCase{{"trace", "--last", "5", "--follow"}, ""},
        CountCase{{"trace", "--since-reset", "now"},
                  "trace: too many arguments (usage: qxsim trace [--follow] [--since-reset] "
                  "[--last N] [--times] [--vcd FILE])"}),
    [](const auto& info) { return qxtest::words_name(info.param.words); });

}  // namespace
