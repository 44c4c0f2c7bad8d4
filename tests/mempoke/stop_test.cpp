// A stop asked for while MEMPOKE writes takes effect only between whole commands.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "mempoke/mempoke.h"
#include "pc/interrupt.h"
#include "pc/run.h"
#include "qxio/qxio.h"
#include "tests/support/harness.h"

namespace {

using namespace std::chrono_literals;

// Each address and value pair goes out as one four-byte command, so a run that finishes sends 4 *
// 30 = 120 bytes and fills RAM 100 to 129.
constexpr int kPairs = 30;

struct Stopped {
  pc::Ending ending;
  std::vector<uint8_t> sent;
  std::vector<uint8_t> ram;  // RAM 100 up, one value a pair
};

// Writes 1, 2, 3 ... to RAM 100, 101, 102 ... and asks for a stop at `when`.
Stopped poke_and_stop_at(pc::Micros when, int signal_number) {
  qxbench::Harness bench;
  Stopped result;
  bench.on_sent([&](uint8_t byte) { result.sent.push_back(byte); });
  bench.at(when, [=] { pc::request_stop(signal_number); });
  std::vector<std::string> args{"mempoke"};
  for (int i = 0; i < kPairs; ++i) {
    args.push_back(std::to_string(100 + i));
    args.push_back(std::to_string(i + 1));
  }
  // The pointers lead into the strings of args, so args must stay unchanged until the run is over.
  // The closing null follows the argv convention and is left out of the count passed on.
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  reset_io_globals();
  result.ending = pc::run_stoppable(static_cast<int>(args.size()), argv.data(), mempoke_main, {});
  for (int i = 0; i < kPairs; ++i) result.ram.push_back(bench.qx().peek(100 + i));
  return result;
}

TEST(StopWhileWriting, EndsAfterTheLastWholeCommandWhateverTheMoment) {
  int stopped_midway = 0;
  // Tries 133 moments, 1, 4, 7 and so on up to 397 ms, each on a bench of its own, so that stops
  // can fall at different points within a command.
  for (auto when = 1ms; when < 400ms; when += 3ms) {
    SCOPED_TRACE(testing::Message() << "stop at " << when.count() << " ms");
    Stopped run = poke_and_stop_at(when, SIGTERM);
    // The checks below index by whole commands, so a torn one has to end the test here.
    ASSERT_EQ(run.sent.size() % 4, 0u);
    const int written = static_cast<int>(run.sent.size() / 4);
    for (int i = 0; i < written; ++i) {
      EXPECT_EQ(run.sent[4 * i], 0xAD);
      EXPECT_EQ(run.sent[4 * i + 1], 100 + i);
    }
    // Every command sent was taken whole, and nothing else was written.
    for (int i = 0; i < kPairs; ++i) EXPECT_EQ(run.ram[i], i < written ? i + 1 : 0);
    // A stop that comes too late to cut anything short leaves all 30 pairs written, so the signal
    // is demanded only of shorter runs.
    if (written < kPairs) {
      EXPECT_EQ(run.ending.signal_number, SIGTERM);
      ++stopped_midway;
    }
  }
  // Without this the test would also pass if no stop ever landed during the writing.
  EXPECT_GT(stopped_midway, 20);
}

TEST(StopWhileWriting, ARunThatIsNotStoppedEndsWithItsOwnCode) {
  // The stop is set so late that the writing has ended first, and all 120 bytes must have gone
  // out.
  Stopped run = poke_and_stop_at(10s, SIGTERM);
  EXPECT_EQ(run.ending.signal_number, 0);
  EXPECT_EQ(run.ending.status, 0);
  EXPECT_EQ(run.sent.size(), 4u * kPairs);
}

}  // namespace
