// qxsim trace at any size, cut to what is asked, and followed as the traffic comes.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "fixture.h"
#include "tests/support/wait_until.h"

namespace qxsim_test {
namespace {

using Bytes = std::vector<uint8_t>;

// Lines of text, without their '\n'.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
    end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
  }
  return lines;
}

class Trace : public Daemon {
 protected:
  std::vector<std::string> trace(std::vector<std::string> options = {}) {
    options.insert(options.begin(), {"trace", "--socket", socket_});
    return lines_of(qxsim_output(options));
  }
};

// At ten times the pace: the QX's ACKs still come far slower than the PC's bytes.
TEST_F(Trace, ComesWholeWhateverItsSize) {
  ASSERT_TRUE(start({}, 10));
  Client line = line_client();
  // RAM writes sent far faster than the QX can acknowledge them: every byte is traced, and so is
  // each ACK, sent or lost. That is well over the size of one answer.
  constexpr int kWrites = 8000;
  std::vector<uint8_t> frames;
  for (int i = 0; i < kWrites; ++i)
    for (uint8_t byte : {0xAD, 0x1D, 0x03, 0x02}) frames.insert(frames.end(), {'P', 1, byte});
  line.send(std::string(frames.begin(), frames.end()));
  auto writes = [](const std::vector<std::string>& lines) {
    return std::ranges::count_if(lines, [](const std::string& line) {
      return line.starts_with("> 02 low nibble 2: RAM 29 = 50");
    });
  };
  // Once the last byte is in and the QX has sent all it had, the trace grows no more.
  ASSERT_TRUE(qxtest::wait_until([&] { return writes(trace()) == kWrites; }));
  EXPECT_EQ(control("settle"), done());
  std::string text = qxsim_output({"trace", "--socket", socket_});
  EXPECT_GT(text.size(), 2'000'000u);
  std::vector<std::string> lines = lines_of(text);
  EXPECT_EQ(lines.front(), "> AD RAM write");
  EXPECT_EQ(writes(lines), kWrites);
  EXPECT_EQ(lines.back(), trace({"--last", "1"}).at(0));
}

TEST_F(Trace, LastAndSinceResetCutIt) {
  ASSERT_TRUE(start());
  {
    Client line = line_client();
    for (uint8_t byte : {0xAD, 0x1D, 0x03, 0x02}) {
      line.frame('P', {byte});
      line.bytes(1);
    }
  }
  EXPECT_EQ(trace({"--last", "2"}),
            (std::vector<std::string>{"> 02 low nibble 2: RAM 29 = 50", "< FA ACK"}));
  EXPECT_EQ(control("reset"), done());
  EXPECT_EQ(control("type", {"a"}), done());
  EXPECT_TRUE(qxtest::wait_until([&] { return trace({"--since-reset"}).size() >= 3; }));
  EXPECT_EQ(trace({"--since-reset"}),
            (std::vector<std::string>{"< 1C key A make (keyboard)", "< F0 break prefix (keyboard)",
                                      "< 1C key A break (keyboard)"}));
  EXPECT_EQ(trace().size(), 8u + 1 + 3);  // the whole of it, the reset marked
  EXPECT_EQ(trace({"--since-reset", "--last", "1"}),
            (std::vector<std::string>{"< 1C key A break (keyboard)"}));
}

// A trace with nothing to send ends at once, not when the simulator next wakes, a heartbeat
// (200 ms) later on a quiet line: five in a row take a fraction of one heartbeat each.
TEST_F(Trace, OneWithNothingToSendEndsAtOnce) {
  ASSERT_TRUE(start());
  auto began = std::chrono::steady_clock::now();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(control("trace"), done());
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(500));
}

// Settle answers only once the QX has sent all it had: five keys typed, each made and broken.
TEST_F(Trace, SettleAnswersOnceTheQxHasSentAllItHad) {
  ASSERT_TRUE(start());
  EXPECT_EQ(control("type", {"hello"}), done());
  EXPECT_EQ(control("settle"), done());
  EXPECT_EQ(trace().size(), 5u * 3);
  EXPECT_EQ(control("settle"), done());  // at once when nothing is left
}

// The follower starts from the last line there is, so once that is shown it is following.
TEST_F(Trace, FollowShowsTheTrafficAsItComes) {
  ASSERT_TRUE(start());
  Client line = line_client();
  line.frame('P', {0xAD});
  ASSERT_EQ(line.bytes(1), std::vector<uint8_t>{0xFA});
  int output = -1;
  pid_t follower =
      spawn_program(QXSIM_PATH, {"trace", "--socket", socket_, "--follow", "--last", "1"}, &output);
  ASSERT_GT(follower, 0);
  std::string seen;
  auto shown = [&](const std::string& text) {
    return qxtest::wait_until([&] {
      if (seen.find(text) != std::string::npos) return true;
      pollfd readable{output, POLLIN, 0};
      char buffer[256];
      ssize_t n = poll(&readable, 1, 0) > 0 ? read(output, buffer, sizeof buffer) : 0;
      if (n > 0) seen.append(buffer, static_cast<std::size_t>(n));
      return false;
    });
  };
  EXPECT_TRUE(shown("< FA ACK\n"));
  line.frame('P', {0x1D});
  EXPECT_TRUE(shown("> 1D address 29\n< FA ACK\n"));
  EXPECT_EQ(seen, "< FA ACK\n> 1D address 29\n< FA ACK\n");
  kill(follower, SIGINT);
  wait_for(follower);
  close(output);
}

}  // namespace
}  // namespace qxsim_test
