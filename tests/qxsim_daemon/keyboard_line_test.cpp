// The keyboard behind the QX and the QX's resend, as a client holding the line meets them.
#include <unistd.h>

#include "fixture.h"
#include "qxsim/model/keyboard.h"

namespace qxsim_test {
namespace {

using Bytes = std::vector<uint8_t>;

// Each byte goes as a PC that waits would send it: once the keyboard has answered the one before.
// Once the QX on `socket` has sent all it had, nothing more may have come.
Bytes exchange(const std::string& socket, Client& line, const Bytes& sent,
               std::size_t answer_size) {
  Bytes answer;
  for (uint8_t byte : sent) {
    line.frame('P', {byte});
    Bytes first = line.bytes(1);
    answer.insert(answer.end(), first.begin(), first.end());
  }
  Bytes rest = line.bytes(answer_size > answer.size() ? answer_size - answer.size() : 0);
  answer.insert(answer.end(), rest.begin(), rest.end());
  Client settle(socket);
  settle.send("{\"command\": \"settle\", \"args\": []}\n");
  EXPECT_EQ(settle.answer(), done());
  Bytes more = line.bytes(1, 0);
  answer.insert(answer.end(), more.begin(), more.end());
  return answer;
}

// At ten times the pace: what the keyboard answers, not when, is what counts here.
TEST_F(Daemon, KeyboardAnswersEveryCommandOfItsTable) {
  ASSERT_TRUE(start({}, 10));
  Client line = line_client();
  for (const auto& command : qxsim::keyboard_commands()) {
    Bytes expected = command.answer_bytes();
    EXPECT_EQ(exchange(socket_, line, command.sent_bytes(), expected.size()), expected)
        << command.name << ": " << command.sent;
  }
}

TEST_F(Daemon, ResendAfterAReplyGetsTheQxsLastByteAgainAndIsRecorded) {
  ASSERT_TRUE(start());
  Client line = line_client();
  // RAM 5 holds 04: '0' and '4' typed, each pressed and released.
  Bytes reply{0xFA, 0xFA, 0x45, 0xF0, 0x45, 0x25, 0xF0, 0x25};
  EXPECT_EQ(exchange(socket_, line, {0xAC, 0x05}, reply.size()), reply);
  EXPECT_EQ(exchange(socket_, line, {0xFE}, 1), (Bytes{0x25}));
  EXPECT_EQ(control("peek", {"13"}), done("13 32\n"));  // bit 5 only
}

// At ten times the pace, so that a key typed all the same would come within a few milliseconds.
TEST_F(Daemon, KeyboardDisabledByTheComputerTypesNothingAndSaysSo) {
  ASSERT_TRUE(start({}, 10));
  Client line = line_client();
  EXPECT_EQ(exchange(socket_, line, {0xF5}, 1), (Bytes{0xFA}));
  auto typed = control("type", {"a"});
  EXPECT_EQ(typed.value("ok", true), false);
  EXPECT_NE(typed.value("error", "").find("disabled"), std::string::npos) << typed;
  EXPECT_TRUE(line.bytes(1, 50).empty());
  EXPECT_NE(control("status").value("output", "").find("keyboard: disabled by the computer (F5)"),
            std::string::npos);

  EXPECT_EQ(exchange(socket_, line, {0xF4}, 1), (Bytes{0xFA}));
  EXPECT_EQ(control("type", {"a"}), done());
  EXPECT_EQ(line.bytes(3), (Bytes{0x1C, 0xF0, 0x1C}));
}

}  // namespace
}  // namespace qxsim_test
