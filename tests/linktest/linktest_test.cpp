// LINKTEST on the test bench: a user who answers each prompt, the LED commands on the line, the
// three verdicts, and keys typed ahead of a prompt.
#include "linktest/linktest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "pc/interrupt.h"
#include "pc/run.h"
#include "ps2/ps2.h"
#include "qxio/qxio.h"
#include "tests/support/case_name.h"
#include "tests/support/harness.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr uint8_t all_leds = ps2::kLedScroll | ps2::kLedNum | ps2::kLedCaps;

// The whole dialogue for a result, as a redirected run prints it.
std::string dialogue(int result) {
  std::string text =
      "\n\nThis program checks to see if your computer"
      "\nrequires an ACK from the keyboard and to test"
      "\nthe porttalk driver."
      "\nMake sure some of the keyboards leds are off."
      "\nPress any key to continue."
      "\n\nPress 'Y' if all the keyboard leds are on"
      "\nIf not, press any other key to continue";
  if (result != 1)
    text +=
        "\n\nPress 'Y' if all the keyboard leds are off"
        "\nIf not, press any other key to continue";
  text += "\n\n";
  switch (result) {
    case 0:
      text +=
          "Your computer does not require an ACK from the keyboard."
          "\nSupport Programs will work full speed on NT/2000/XP"
          "\nYou can use the -a0 switch in the command line";
      break;
    case 1:
      text +=
          "Check to see if the porttalk driver is installed"
          "\nDid you run LINKTEST using full screen?";
      break;
    case 2:
      text +=
          "Your computer does require an ACK from the keyboard."
          "\nSupport programs will run slower using NT/2000/XP"
          "\nYou can try the -an switch ('n' is a number,1 to 9)";
      break;
  }
  return text + "\n\nPress any key to end the test.";
}

const std::vector<uint8_t> leds_on{ps2::kSetLeds, all_leds};
const std::vector<uint8_t> leds_on_then_off{ps2::kSetLeds, all_leds, ps2::kSetLeds, 0x00};

// Presses a key on the keyboard behind the QX: "Up" is the cursor key, anything else is typed.
void press(qxbench::Harness& bench, std::string_view key) {
  if (key == "Up") {
    const ps2::Key* up = ps2::key_by_name("Up");
    ASSERT_NE(up, nullptr);
    std::vector<uint8_t> codes = ps2::make_codes(*up);
    const std::vector<uint8_t> release = ps2::break_codes(*up);
    codes.insert(codes.end(), release.begin(), release.end());
    bench.qx().keyboard_send(codes, bench.now());
  } else {
    bench.user_types(key);
  }
}

// A user who answers one prompt a second, starting one second in: each answer is chosen from the
// LEDs as they stand when the user looks. Keeps what the user saw.
struct User {
  using Answer = std::function<std::string(uint8_t leds)>;

  User(qxbench::Harness& bench, std::vector<Answer> answers) {
    for (std::size_t i = 0; i < answers.size(); ++i)
      bench.at(seconds(i + 1), [this, &bench, answer = answers[i]] {
        const uint8_t leds = bench.qx().status().leds;
        seen.push_back(leds);
        press(bench, answer(leds));
      });
  }

  std::vector<uint8_t> seen;
};

User::Answer key(std::string k) {
  return [k](uint8_t) { return k; };
}
// Says yes when the LEDs show what the prompt asks about.
User::Answer yes_if_all_on() {
  return [](uint8_t leds) { return leds == all_leds ? "y" : "n"; };
}
User::Answer yes_if_all_off() {
  return [](uint8_t leds) { return leds == 0 ? "y" : "n"; };
}

struct VerdictCase {
  std::vector<std::string> keys;  // start, first question, [second question,] end
  int result;
};

void PrintTo(const VerdictCase& c, std::ostream* os) {
  for (const auto& k : c.keys) *os << '[' << k << ']';
  *os << " -> " << c.result;
}

class LinktestAnswers : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(LinktestAnswers, GiveTheVerdictAndSendTheOffCommandOnlyAfterAYes) {
  const VerdictCase& c = GetParam();
  qxbench::Harness bench;
  std::vector<User::Answer> answers;
  for (const auto& k : c.keys) answers.push_back(key(k));
  User user(bench, answers);

  EXPECT_EQ(bench.run(linktest_main, {"linktest"}), 0);

  EXPECT_EQ(bench.output(), dialogue(c.result));
  EXPECT_EQ(bench.sent(), c.result == 1 ? leds_on : leds_on_then_off);
  // The test ends on the last key, not on an earlier one or on a code left in the buffer.
  EXPECT_EQ(user.seen.size(), c.keys.size());
  EXPECT_GE(bench.now(), seconds(c.keys.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Verdicts, LinktestAnswers,
    ::testing::Values(VerdictCase{{"x", "y", "y", "x"}, 0}, VerdictCase{{"y", "Y", "Y", "y"}, 0},
                      VerdictCase{{"x", "n", "x"}, 1}, VerdictCase{{"x", "Up", "x"}, 1},
                      VerdictCase{{"x", " ", "x"}, 1}, VerdictCase{{"x", "y", "n", "x"}, 2},
                      VerdictCase{{"x", "y", "Up", "x"}, 2}),
    [](const auto& info) { return qxtest::words_name(info.param.keys); });

struct LedCase {
  bool needs_ack;
  std::vector<std::string> switches;
  uint8_t leds_at_second_question;
  int result;
};

void PrintTo(const LedCase& c, std::ostream* os) {
  *os << (c.needs_ack ? "needs ACK" : "plain");
  for (const auto& s : c.switches) *os << ' ' << s;
  *os << " -> " << c.result;
}

class LinktestLeds : public ::testing::TestWithParam<LedCase> {};

// The user answers from the LEDs: only a keyboard that drops a byte sent before its ACK keeps
// them on when the off command goes out without the wait. The switches are not read: the first
// command waits for the ACK, or a keyboard that needs it would not light up, and no trace or
// revision line appears.
TEST_P(LinktestLeds, ComeOnWithTheAckWaitAndGoOffWithoutItUnlessTheKeyboardNeedsIt) {
  const LedCase& c = GetParam();
  qxbench::Harness::Setup setup;
  setup.qx.needs_ack = c.needs_ack;
  qxbench::Harness bench(setup);
  User user(bench, {key("x"), yes_if_all_on(), yes_if_all_off(), key("x")});

  std::vector<std::string> command_line{"linktest"};
  command_line.insert(command_line.end(), c.switches.begin(), c.switches.end());
  int rc = bench.run(linktest_main, command_line);

  EXPECT_EQ(rc, 0);
  ASSERT_EQ(user.seen.size(), 4u);
  EXPECT_EQ(user.seen[1], all_leds);
  EXPECT_EQ(user.seen[2], c.leds_at_second_question);
  EXPECT_EQ(bench.output(), dialogue(c.result));
}

INSTANTIATE_TEST_SUITE_P(Keyboards, LinktestLeds,
                         ::testing::Values(LedCase{false, {}, 0x00, 0},
                                           LedCase{true, {}, all_leds, 2},
                                           LedCase{false, {"-a0", "-v"}, 0x00, 0},
                                           LedCase{true, {"-a0", "-v"}, all_leds, 2}),
                         [](const auto& info) {
                           return (info.param.needs_ack ? "NeedsAck_" : "Plain_") +
                                  qxtest::words_name(info.param.switches);
                         });

// With nothing on the line each LED byte waits out the ACK limit. A key typed in that time, before
// the first question is shown, is dropped: the question waits for the next one.
TEST(LinktestFreshKeys, AKeyTypedBeforeAPromptDoesNotAnswerIt) {
  qxbench::Harness::Setup setup;
  setup.qx_present = false;
  qxbench::Harness bench(setup);
  bench.at(seconds(1), [&] { bench.user_types("x"); });
  bench.at(seconds(1) + milliseconds(50), [&] { bench.user_types("y"); });
  bench.at(seconds(2), [&] { bench.user_types("n"); });
  bench.at(seconds(3), [&] { bench.user_types("x"); });

  EXPECT_EQ(bench.run(linktest_main, {"linktest"}), 0);

  EXPECT_EQ(bench.output(), dialogue(1));
  EXPECT_GE(bench.now(), seconds(3));
}

// With no keyboard to answer, each of the two bytes of the first command waits for its ACK no
// longer than 6 hundredths on the clock of hundredths, that is more than 50 ms and at most 60 ms,
// whatever the command line says: the next byte, then the first question, follow within that.
TEST(LinktestAckWait, EachByteOfTheFirstCommandWaitsAtMostSixtyMilliseconds) {
  const std::vector<std::string> command_lines[] = {
      {"linktest"}, {"linktest", "-a0"}, {"linktest", "-a9", "-vv"}};
  for (const auto& args : command_lines) {
    SCOPED_TRACE(qxtest::words_name(args));
    qxbench::Harness::Setup setup;
    setup.qx_present = false;
    qxbench::Harness bench(setup);
    std::vector<milliseconds> sent_at;
    const auto asked = [&bench] {
      return bench.output().find("Press 'Y' if all the keyboard leds are on") != std::string::npos;
    };
    bench.at(seconds(1), [&] { bench.user_types("x"); });
    bench.on_sent([&](uint8_t) {
      sent_at.push_back(std::chrono::duration_cast<milliseconds>(bench.now()));
      if (sent_at.size() != 2) return;
      const auto second = bench.now();
      bench.at(second + milliseconds(50), [&] { EXPECT_FALSE(asked()) << "at 50 ms"; });
      bench.at(second + milliseconds(61), [&] { EXPECT_TRUE(asked()) << "at 61 ms"; });
    });
    bench.at(seconds(2), [&] { bench.user_types("n"); });
    bench.at(seconds(3), [&] { bench.user_types("x"); });
    EXPECT_EQ(bench.run(linktest_main, args), 0);
    ASSERT_EQ(sent_at.size(), 2u);
    EXPECT_GT(sent_at[1] - sent_at[0], milliseconds(50));
    EXPECT_LE(sent_at[1] - sent_at[0], milliseconds(61));
  }
}

// Stopped just as the Set LEDs command has gone out, LINKTEST still sends its LED byte (with its
// ACK wait): the keyboard would take the next program's first byte for the LEDs.
TEST(LinktestStopped, BetweenTheCommandAndItsLedByteSendsTheLedByteFirst) {
  qxbench::Harness bench;
  bench.at(seconds(1), [&] { bench.user_types("x"); });
  bench.on_sent([&](uint8_t byte) {
    if (byte == ps2::kSetLeds) pc::request_stop(SIGTERM);
  });
  reset_io_globals();
  char name[] = "linktest";
  char* argv[] = {name, nullptr};
  pc::Ending ending = pc::run_stoppable(1, argv, linktest_main, {});
  EXPECT_EQ(ending.signal_number, SIGTERM);
  EXPECT_EQ(bench.sent(), (std::vector<uint8_t>{ps2::kSetLeds, all_leds}));
}

}  // namespace
