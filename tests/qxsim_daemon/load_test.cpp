// The simulator under load and abuse: leftovers of a client that went away, a stopped simulator,
// too many connections.
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <list>
#include <string>

#include "fixture.h"
#include "tests/support/listening_socket.h"
#include "tests/support/wait_until.h"
#include "wire/limits.h"
#include "wire/socket.h"

namespace qxsim_test {
namespace {

using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

// The '3' and '2' of a RAM read of 50, as the QX types them after the two ACKs.
const Bytes kRead29{0xFA, 0xFA, 0x26, 0xF0, 0x26, 0x1E, 0xF0, 0x1E};

// The processor time a process has used, to the nanosecond.
std::chrono::nanoseconds cpu_time(pid_t pid) {
  clockid_t clock;
  timespec used{};
  if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &used) != 0) return {};
  return std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
}

TEST_F(Daemon, NextHolderStartsOnAQuietLine) {
  ASSERT_TRUE(start());
  {
    Client flood = line_client();
    for (int i = 0; i < 200; ++i) flood.frame('P', {0xA2});  // EEPROM reads, never read back
    EXPECT_FALSE(flood.bytes(1).empty());
  }
  Client next(socket_);
  EXPECT_TRUE(qxtest::wait_until([&] {
    next = Client(socket_);
    next.send(kHello);
    return next.answer() == kLineHeld;
  }));
  next.frame('P', {0xAC});
  next.frame('P', {29});
  EXPECT_EQ(next.bytes(kRead29.size()), kRead29);
  // What the QX still owed the flood would follow at once, a byte every few milliseconds.
  EXPECT_TRUE(next.bytes(1, 50).empty());
  std::string trace = control("trace").value("output", "");
  EXPECT_NE(trace.find("* the program left the line: "), std::string::npos);
}

TEST_F(Daemon, OutOfDescriptorsItNeitherSpinsNorShutsAProgramOut) {
  pid_t qxsim = serve(32);
  std::list<Client> idle;
  for (int i = 0; i < 60; ++i) idle.emplace_back(socket_);
  // Connections are taken in turn: once a later one is answered, all of those were taken.
  EXPECT_EQ(control("peek", {"29"}), done("29 50\n"));
  auto before = cpu_time(qxsim);
  auto start = std::chrono::steady_clock::now();
  // Longer than the listener's rest (100 ms), after which it tries again.
  usleep(120'000);
  auto used = cpu_time(qxsim) - before;
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(used, took / 20) << std::chrono::duration<double>(used).count() << " s";
  // A program still gets the line, and a command its answer.
  Client line = line_client();
  line.frame('P', {0xAC});
  line.frame('P', {29});
  EXPECT_EQ(line.bytes(kRead29.size()), kRead29);
  EXPECT_EQ(control("peek", {"29"}), done("29 50\n"));
}

// A poll that fails (here: of more descriptors than the process may now have) ends the
// simulator, and its exit status says it failed. It polls again at its next heartbeat, which
// comes ten times as often at ten times the pace.
TEST_F(Daemon, AFailedPollEndsItWithAFailure) {
  setenv(wire::kPaceVariable, "10", 1);
  pid_t qxsim = serve();
  unsetenv(wire::kPaceVariable);
  ASSERT_EQ(wait_for(spawn_program("/usr/bin/prlimit",
                                   {"--pid", std::to_string(qxsim), "--nofile=1:1"}, nullptr)),
            0);
  int status = 0;
  ASSERT_TRUE(qxtest::wait_until([&] { return waitpid(qxsim, &status, WNOHANG) == qxsim; }));
  served_ = -1;
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST_F(Daemon, ConnectionsThatAskNothingMakeRoomForNewOnes) {
  ASSERT_TRUE(start());
  std::list<Client> idle;
  for (int i = 0; i < 80; ++i) idle.emplace_back(socket_);
  EXPECT_EQ(control("peek", {"29"}), done("29 50\n"));
  // The oldest were let go, and told why.
  EXPECT_EQ(idle.front().answer(),
            refused("let go to make room for another connection: it asked nothing"));
  EXPECT_TRUE(idle.front().closed());
  // The newest still wait: room is made only as newcomers arrive, and the answer above came after
  // the last of them.
  EXPECT_TRUE(idle.back().open_now());
}

// The limit is the test's own; the standard one, 10 s, is wire's (tests/wire).
TEST_F(Daemon, AConnectionThatAsksNothingIsLetGoAfterItsLimit) {
  setenv(wire::kRequestLimit.variable, "150", 1);
  bool started = start();
  unsetenv(wire::kRequestLimit.variable);
  ASSERT_TRUE(started);
  auto connected = std::chrono::steady_clock::now();
  Client idle(socket_);
  EXPECT_EQ(control("peek", {"29"}), done("29 50\n"));
  EXPECT_EQ(idle.answer(), refused("no request came within 150 ms"));
  EXPECT_GE(std::chrono::steady_clock::now() - connected, 150ms);
  EXPECT_TRUE(idle.closed());
}

// A simulator that takes the connection but never answers: the command gives up and says so.
TEST_F(Daemon, ACommandGivesUpOnASimulatorThatDoesNotAnswer) {
  wire::UniqueFd mute = qxtest::listening_socket(socket_, 4);
  ASSERT_TRUE(mute);
  std::string command = std::string(wire::kAnswerLimit.variable) + "=50 " + QXSIM_PATH +
                        " status --socket " + socket_ + " 2>&1";
  auto start = std::chrono::steady_clock::now();
  FILE* run = popen(command.c_str(), "r");
  ASSERT_NE(run, nullptr);
  char said[256] = {};
  std::size_t got = fread(said, 1, sizeof said - 1, run);
  int status = pclose(run);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 8s);
  EXPECT_EQ(std::string(said, got),
            "qxsim: the simulator on " + socket_ + " did not answer within 50 ms\n");
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace
}  // namespace qxsim_test
