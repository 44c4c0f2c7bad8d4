// A test's faster pace of the QX (QX_TEST_PACE): the QX's own time runs faster, so that it sends
// the same bytes at the same times of its own in a fraction of the real time, while the
// simulator's own limits stay real.
#include "qxsim/model/pace.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fixture.h"
#include "tests/support/wait_until.h"
#include "wire/limits.h"

namespace qxsim_test {
namespace {

using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

// The state letter of a process ('T' when stopped).
char state_of(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  std::size_t after_name = text.rfind(") ");
  return after_name == std::string::npos ? '?' : text.at(after_name + 2);
}

class Paced : public Daemon {
 protected:
  // Runs `starts` (start() or serve()) with the simulator's environment at this pace.
  template <class Start>
  auto at_pace(int pace, Start starts) {
    setenv(wire::kPaceVariable, std::to_string(pace).c_str(), 1);
    auto started = starts();
    unsetenv(wire::kPaceVariable);
    return started;
  }

  // The traced lines with their times, each time in microseconds since the first line's.
  std::vector<std::pair<long, std::string>> timed_trace() {
    std::istringstream lines(qxsim_output({"trace", "--times", "--socket", socket_}));
    std::vector<std::pair<long, std::string>> trace;
    double seconds;
    std::string rest;
    while (lines >> seconds && std::getline(lines, rest)) {
      auto at = std::lround(seconds * 1e6);
      trace.emplace_back(trace.empty() ? 0 : at - first_, rest);
      if (trace.size() == 1) first_ = at;
    }
    return trace;
  }

  // A write of RAM 29 whose operands come while the simulator is stopped, one at once and one after
  // twice as long as the QX waits for an operand, in real time at this pace: the time it could
  // not run is not the QX's, so both still count as coming in time.
  void stopped_bytes_arrive_in_time(int pace) {
    pid_t qxsim = at_pace(pace, [&] { return serve(); });
    Client line = line_client();
    line.frame('P', {0xAD});
    line.frame('P', {29});
    EXPECT_EQ(line.bytes(2), (Bytes{0xFA, 0xFA}));
    kill(qxsim, SIGSTOP);
    ASSERT_TRUE(qxtest::wait_until([&] { return state_of(qxsim) == 'T'; }));
    line.frame('P', {0x07});
    std::this_thread::sleep_for(
        2 * std::chrono::duration_cast<std::chrono::microseconds>(qxsim::kOperandTimeout) / pace);
    line.frame('P', {0x0B});
    kill(qxsim, SIGCONT);
    EXPECT_EQ(line.bytes(2), (Bytes{0xFA, 0xFA}));
    EXPECT_EQ(control("peek", {"29"}), done("29 123\n"));
    EXPECT_EQ(control("peek", {"13"}), done("13 0\n"));  // FREAK_H: no command error
  }

  long first_ = 0;
};

TEST_F(Paced, TheQxTypesTheSameBytesAtTheSameTimesOfItsOwnAtAnyPace) {
  auto typed = [&](int pace) {
    EXPECT_TRUE(at_pace(pace, [&] { return start(); }));
    EXPECT_EQ(control("type", {"Qx 0"}), done());
    EXPECT_EQ(control("settle"), done());
    auto trace = timed_trace();
    EXPECT_EQ(run_qxsim({"stop", "--socket", socket_}), 0);
    return trace;
  };
  auto at_true_pace = typed(1);
  // Shift and Q pressed, both released (F0 before each), then x, space and 0 as make, F0, break.
  ASSERT_EQ(at_true_pace.size(), 2u + 4 + 3 * 3);
  EXPECT_EQ(typed(50), at_true_pace);
}

TEST_F(Paced, ASecondOfTheQxsTypingTakesAFractionOfOneAtFiftyTimesThePace) {
  ASSERT_TRUE(at_pace(50, [&] { return start(); }));
  auto began = std::chrono::steady_clock::now();
  // 250 characters of 4 ms each: a second of the QX's time.
  EXPECT_EQ(control("type", {std::string(250, '0')}), done());
  EXPECT_EQ(control("settle"), done());
  EXPECT_LT(std::chrono::steady_clock::now() - began, 500ms);
  auto trace = timed_trace();
  ASSERT_EQ(trace.size(), 250u * 3);
  EXPECT_GE(trace.back().first, 990'000);
}

TEST_F(Paced, BytesSentWhileItWasStoppedArriveInTimeAtTenTimesThePace) {
  stopped_bytes_arrive_in_time(10);
}

TEST_F(Paced, BytesSentWhileItWasStoppedArriveInTimeAtFiftyTimesThePace) {
  stopped_bytes_arrive_in_time(50);
}

// The idle connection is the only one: no other has to ask within the limit.
TEST_F(Paced, TheLimitOfAConnectionThatAsksNothingStaysReal) {
  setenv(wire::kRequestLimit.variable, "50", 1);
  bool started = at_pace(50, [&] { return start(); });
  unsetenv(wire::kRequestLimit.variable);
  ASSERT_TRUE(started);
  auto connected = std::chrono::steady_clock::now();
  Client idle(socket_);
  EXPECT_EQ(idle.answer(), refused("no request came within 50 ms"));
  EXPECT_GE(std::chrono::steady_clock::now() - connected, 50ms);
}

}  // namespace
}  // namespace qxsim_test
