// INBITS on the test bench: its command line, the code it makes of the input state reply, the
// output switched off around the reads and on again, and reading until two reads agree.
#include "inbits/inbits.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "pc/bios.h"
#include "qxio/qxio.h"
#include "scripted_qx.h"
#include "tests/support/case_name.h"
#include "tests/support/harness.h"

namespace inbits_test {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;

constexpr uint8_t input_state = 0xA4;

// The tables hold the command line after the program's name.
int run_inbits(qxbench::Harness& bench, std::vector<std::string> args) {
  args.insert(args.begin(), "inbits");
  return bench.run(inbits_main, args);
}

// Whether the command line is taken for a usage error before the program runs, and so gets no line.
bool usage_error(std::vector<std::string> args) {
  args.insert(args.begin(), "inbits");
  qxbench::Harness check;
  return check.run([](int argc, char** argv) { return int(inbits_usage_error(argc, argv)); },
                   args) == 1;
}

// The QX's answer to the input state command with these bit positions active (their bits 0).
std::string input_reply(const std::vector<int>& active, int bytes = 5,
                        const char* format = "%02X") {
  std::string text = "Z";
  for (int byte = 0; byte < bytes; ++byte) {
    unsigned value = 0xFF;
    for (int position : active)
      if (position / 8 == byte) value &= ~(0x80u >> (position % 8));
    char pair[3];
    std::snprintf(pair, sizeof pair, format, value);
    text += pair;
  }
  return text + "Z";
}

// ---- Command line ----------------------------------------------------------------------------

struct SyntaxCase {
  std::vector<std::string> args;
  std::string message;
};

void PrintTo(const SyntaxCase& c, std::ostream* os) {
  for (const std::string& arg : c.args) *os << '"' << arg << "\" ";
}

class Syntax : public ::testing::TestWithParam<SyntaxCase> {};

TEST_P(Syntax, RefusedWithNothingSent) {
  qxbench::Harness bench;
  EXPECT_EQ(run_inbits(bench, GetParam().args), 16);
  EXPECT_TRUE(usage_error(GetParam().args));
  EXPECT_EQ(bench.output(), GetParam().message);
  EXPECT_TRUE(bench.sent().empty());
}

const std::string no_argument = "\nSyntax error - to read ID on inputs 5 and 39, use INBITS 5 39\n";
const std::string too_many = "\nSyntax error - too many inputs selected\n";
const std::string bad_input = "\nSyntax error - inputs must be 0 to 63\n";

INSTANTIATE_TEST_SUITE_P(
    Errors, Syntax,
    ::testing::Values(SyntaxCase{{}, no_argument}, SyntaxCase{{"1", "2", "3", "4", "5"}, too_many},
                      // Switches are no inputs; the fifth input is refused wherever it stands.
                      SyntaxCase{{"-w", "1", "2", "-q", "3", "4", "-w", "5"}, too_many},
                      SyntaxCase{{"1", "2", "3", "4", "99"}, too_many},
                      SyntaxCase{{"64"}, bad_input}, SyntaxCase{{"5a"}, bad_input},
                      SyntaxCase{{"a5"}, bad_input}, SyntaxCase{{"a"}, bad_input},
                      SyntaxCase{{"123"}, bad_input}, SyntaxCase{{""}, bad_input},
                      SyntaxCase{{" 5"}, bad_input}, SyntaxCase{{"5", "39", "x"}, bad_input}),
    [](const auto& info) { return "Inbits_" + qxtest::words_name(info.param.args); });

// ---- The code --------------------------------------------------------------------------------

struct CodeCase {
  std::vector<std::string> args;
  std::vector<int> active;  // bit positions of the reply
  int bytes;
  int code;
};

void PrintTo(const CodeCase& c, std::ostream* os) {
  for (const std::string& arg : c.args) *os << arg << ' ';
  *os << "with bit positions";
  for (int position : c.active) *os << ' ' << position;
}

class Code : public ::testing::TestWithParam<CodeCase> {};

// The command line and the active bit positions: Inbits_5_39_Active5_39.
std::string code_case_name(const ::testing::TestParamInfo<CodeCase>& info) {
  std::string name = "Inbits_" + qxtest::words_name(info.param.args) + "_Active";
  for (int position : info.param.active) name += std::to_string(position) + "_";
  if (info.param.active.empty()) name += "None";
  if (name.ends_with('_')) name.pop_back();
  return name;
}

TEST_P(Code, FirstInputNamedIsTheHighestBit) {
  const CodeCase& c = GetParam();
  qxbench::Harness bench;
  ScriptedQx qx(bench);
  qx.reply(input_state, input_reply(c.active, c.bytes));
  EXPECT_EQ(run_inbits(bench, c.args), c.code);
  EXPECT_FALSE(usage_error(c.args));
  EXPECT_EQ(bench.output(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Weights, Code,
    ::testing::Values(CodeCase{{"5", "39"}, {5}, 5, 2}, CodeCase{{"5", "39"}, {5, 39}, 5, 3},
                      CodeCase{{"5", "39"}, {}, 5, 0}, CodeCase{{"5", "39"}, {39}, 5, 1},
                      CodeCase{{"05"}, {5}, 5, 1}, CodeCase{{"1", "2", "3", "4"}, {1, 3}, 5, 10},
                      CodeCase{{"4", "3", "2", "1"}, {1, 3}, 5, 5},
                      // Across byte boundaries: 7 is bit 0 of the first byte, 8 bit 7 of the next.
                      CodeCase{{"0", "7", "8", "15"}, {0, 8}, 5, 10},
                      CodeCase{{"0", "7", "8", "15"}, {7, 15}, 5, 5},
                      // Named twice: both weights.
                      CodeCase{{"7", "7"}, {7}, 5, 3},
                      CodeCase{{"-W", "5", "-a9", "39"}, {5}, 5, 2},
                      // Only switches: no weights, the read still happens.
                      CodeCase{{"-w"}, {5}, 5, 0}),
    code_case_name);

INSTANTIATE_TEST_SUITE_P(
    PairSwap, Code,
    ::testing::Values(CodeCase{{"40"}, {41}, 8, 1}, CodeCase{{"40"}, {40}, 8, 0},
                      CodeCase{{"41"}, {40}, 8, 1}, CodeCase{{"39"}, {39}, 8, 1},
                      CodeCase{{"62", "63"}, {63}, 8, 2}, CodeCase{{"62", "63"}, {62}, 8, 1},
                      CodeCase{{"63", "41", "40", "39"}, {62, 40, 41, 39}, 8, 15}),
    code_case_name);

// ---- The reply -------------------------------------------------------------------------------

struct ReplyCase {
  std::string reply;
  int code;
  std::string output;
};

void PrintTo(const ReplyCase& c, std::ostream* os) { *os << '"' << c.reply << '"'; }

class Reply : public ::testing::TestWithParam<ReplyCase> {};

// Input 5 is read; whatever the reply, the output is switched off before and on again after.
TEST_P(Reply, ReadOrRefusedAndOutputBackOn) {
  const ReplyCase& c = GetParam();
  qxbench::Harness bench;
  ScriptedQx qx(bench);
  qx.reply(input_state, c.reply);
  EXPECT_EQ(run_inbits(bench, {"5"}), c.code);
  EXPECT_EQ(bench.output(), c.output);

  std::vector<Micros> writes = qx.times_of(0xAD);
  std::vector<Micros> reads = qx.times_of(input_state);
  ASSERT_EQ(reads.size(), 1u);
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_LT(writes.front(), reads.front());
  EXPECT_GT(writes.back(), reads.front());
  EXPECT_THAT(qx.writes_to(com_stat), ::testing::ElementsAre(4, 0));
  EXPECT_EQ(bench.qx().peek(com_stat), 0);
}

const std::string five_active = input_reply({5});

INSTANTIATE_TEST_SUITE_P(
    Replies, Reply,
    ::testing::Values(
        ReplyCase{five_active, 1, ""}, ReplyCase{input_reply({5}, 5, "%02x"), 1, ""},
        ReplyCase{"zFBFFFFFFFFz", 1, ""}, ReplyCase{input_reply({4}), 0, ""},
        // Anything before the start marker is skipped.
        ReplyCase{"ab 12" + five_active, 1, ""},
        // An odd digit before the end marker is dropped.
        ReplyCase{"ZFBFFFFFFFF0Z", 1, ""}, ReplyCase{input_reply({5}, 8), 1, ""},
        ReplyCase{input_reply({5}, 6), 16, "Initialization ERROR:48"},
        ReplyCase{input_reply({5}, 4), 16, "Initialization ERROR:32"},
        ReplyCase{"ZZ", 16, "Initialization ERROR:0"},
        // A garbled digit fails the read rather than give a wrong code.
        ReplyCase{"ZFBFFgFFFFFZ", 16, "Initialization ERROR:-1"},
        ReplyCase{"ZFBFF0GFFFFZ", 16, "Initialization ERROR:-1"},
        ReplyCase{"ZFB FFFFFFFFZ", 16, "Initialization ERROR:-1"},
        ReplyCase{"ZFBFFFFFFFF-Z", 16, "Initialization ERROR:-1"},
        ReplyCase{"ZFBFF", 16, "\nGetkey Timeout errorInitialization ERROR:-1"},
        ReplyCase{"", 16, "\nGetkey Timeout error\nGetkey Timeout errorInitialization ERROR:-1"}),
    [](const auto& info) { return "Reply" + qxtest::case_name(info.param.reply); });

TEST(ReplyTiming, StartMarkerLateFailsTheReadEvenIfDataFollows) {
  qxbench::Harness bench;
  ScriptedQx qx(bench);
  qx.reply(input_state, five_active, 600ms);
  EXPECT_EQ(run_inbits(bench, {"5"}), 16);
  EXPECT_EQ(bench.output(), "\nGetkey Timeout errorInitialization ERROR:-1");
  EXPECT_EQ(bench.qx().peek(com_stat), 0);
}

// ---- Against the simulator -------------------------------------------------------------------

TEST(Simulator, ReadsTheActiveInputs) {
  struct Case {
    int model;
    std::vector<int> active;  // as labelled on the QX
    std::vector<std::string> args;
    int code;
  };
  for (const Case& c : {Case{40, {5}, {"5", "39"}, 2}, Case{40, {5, 39}, {"5", "39"}, 3},
                        Case{40, {}, {"5", "39"}, 0}, Case{64, {40, 63}, {"40", "41", "63"}, 5},
                        Case{64, {41}, {"40", "41", "63"}, 2}}) {
    qxbench::Harness::Setup setup;
    setup.qx.model = c.model;
    qxbench::Harness bench(setup);
    for (int input : c.active) bench.qx().set_input(input, true, bench.now());
    EXPECT_EQ(run_inbits(bench, c.args), c.code) << c.model << " " << c.args[0];
    EXPECT_EQ(bench.qx().peek(com_stat), 0);
  }
}

TEST(Simulator, VerboseRunShowsEachStep) {
  qxbench::Harness bench;
  bench.qx().set_input(5, true, bench.now());
  EXPECT_EQ(run_inbits(bench, {"-v", "5", "39"}), 2);
  EXPECT_EQ(bench.output(),
            "\nINBITS program revision V2.00"
            "\nQXIO program revision V2.00"
            "\nACK time limit is 60 mS"
            "\nDisabling Comout....Done"
            "\nEnabling Comout....Done"
            "\nID read was 2");
}

TEST(Simulator, EachRunStartsFromNoWeights) {
  qxbench::Harness bench;
  bench.qx().set_input(5, true, bench.now());
  bench.qx().set_input(6, true, bench.now());
  EXPECT_EQ(run_inbits(bench, {"5"}), 1);
  EXPECT_EQ(run_inbits(bench, {"6"}), 1);
}

TEST(Simulator, NothingOnTheLineFailsAndWarns) {
  qxbench::Harness::Setup setup;
  setup.qx_present = false;
  qxbench::Harness bench(setup);
  EXPECT_EQ(run_inbits(bench, {"5"}), 16);
  EXPECT_THAT(bench.output(), HasSubstr("Initialization ERROR:-1"));
  EXPECT_THAT(bench.output(), EndsWith("\nWarning - Comout may still be disabled!!!"));
}

// A reply typed by a person on the keyboard behind a QX that types nothing of its own, once INBITS
// has asked for it. With the QX silent, switching its output off cannot be checked, so INBITS gives
// up on that and leaves the output on: that lets the keys through. The QX is made well again once
// the reply is typed, so switching the output on again is checked.
TEST(Simulator, AReplyTypedOnTheKeyboardIsReadAsTheQxs) {
  struct Case {
    const char* typed;
    const char* output;
  };
  // Six data bytes are no QX's reply; a character that is no hex digit fails the read.
  for (const Case& c : {Case{"Zfffffffffffbz", "Initialization ERROR:48"},
                        Case{"Zfbffgfffffz", "Initialization ERROR:-1"}}) {
    qxbench::Harness bench;
    bench.qx().set_silent(true);
    bool typed = false;
    bench.on_sent([&](uint8_t byte) {
      if (byte != input_state || typed) return;
      typed = true;
      bench.user_types(c.typed);
      bench.qx().set_silent(false);
    });
    EXPECT_EQ(run_inbits(bench, {"-qq", "5"}), 16) << c.typed;
    EXPECT_TRUE(typed);
    EXPECT_EQ(bench.output(), c.output) << c.typed;
    EXPECT_EQ(bench.qx().peek(com_stat), 0) << c.typed;
  }
}

// ---- Reading until two reads agree -------------------------------------------------------------

// Records when each input state command went out; the simulator answers it.
class Stable : public ::testing::Test {
 protected:
  // The times of the input state commands.
  std::vector<Micros> reads;

  void watch(qxbench::Harness& bench, std::function<void(int)> after_read = {}) {
    bench.on_sent([this, &bench, after_read](uint8_t byte) {
      if (byte != input_state) return;
      reads.push_back(bench.now());
      if (after_read) after_read(static_cast<int>(reads.size()));
    });
  }

  void expect_pause_after_each_read_but_the_last() {
    for (size_t i = 1; i < reads.size(); ++i)
      EXPECT_GE(reads[i] - reads[i - 1], 250ms) << "after read " << i;
  }
};

TEST_F(Stable, WithoutTheSwitchOneRead) {
  qxbench::Harness bench;
  watch(bench);
  bench.qx().set_input(5, true, bench.now());
  EXPECT_EQ(run_inbits(bench, {"5"}), 1);
  EXPECT_EQ(reads.size(), 1u);
}

// The first read is compared with no code at all, so a second read always follows it.
TEST_F(Stable, SteadyInputsTakeTwoReads) {
  qxbench::Harness bench;
  watch(bench);
  bench.qx().set_input(5, true, bench.now());
  EXPECT_EQ(run_inbits(bench, {"-w", "5"}), 1);
  ASSERT_EQ(reads.size(), 2u);
  expect_pause_after_each_read_but_the_last();
}

// Input 5 changes after each of the first five reads: every read differs from the one before
// until the sixth and seventh agree on its final state.
TEST_F(Stable, ChangingInputKeepsItReadingUntilItSettles) {
  qxbench::Harness bench;
  bool active = true;
  bench.qx().set_input(5, active, bench.now());
  watch(bench, [&](int read) {
    if (read > 5) return;
    active = !active;
    bench.qx().set_input(5, active, bench.now());
  });
  EXPECT_EQ(run_inbits(bench, {"-w", "5"}), 0);
  EXPECT_EQ(reads.size(), 7u);
  expect_pause_after_each_read_but_the_last();
  EXPECT_EQ(bench.qx().peek(com_stat), 0);
}

// Before each input state command one waiting key is thrown away, one only. Keys put into the
// buffer during the pause after the first read: one is thrown away and the second read agrees
// with the first; of two 'z', the second is taken for the reply's start marker, so the QX's own
// marker ends the reply before its first byte.
TEST(WaitingKey, OneIsThrownAwayBeforeTheInputStateCommand) {
  struct Case {
    const char* keys;
    int code;
    std::string output;
  };
  for (const Case& c : {Case{"z", 1, ""}, Case{"zz", 16, "Initialization ERROR:0"}}) {
    SCOPED_TRACE(c.keys);
    qxbench::Harness bench;
    ScriptedQx qx(bench);
    qx.reply(input_state, five_active);
    qx.on_command(input_state, [&bench, &c](int count) {
      if (count != 1) return;
      bench.at(bench.now() + 150ms, [&bench, &c] {
        for (const char* key = c.keys; *key != '\0'; ++key)
          bench.bios().store_keystroke(static_cast<uint8_t>(*key), 0x2C);
      });
    });
    EXPECT_EQ(run_inbits(bench, {"-w", "5"}), c.code);
    EXPECT_EQ(bench.output(), c.output);
    EXPECT_EQ(qx.times_of(input_state).size(), 2u);
    EXPECT_EQ(bench.qx().peek(com_stat), 0);
  }
}

}  // namespace
}  // namespace inbits_test
