// CODESHOW stopped by a signal while it shows key codes: the restore runs, repeated SIGTERM or
// SIGHUP wait for it, and a second Ctrl-C cuts it short between commands with a note of what the
// QX may be left in.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "bench.h"
#include "codeshow/codeshow.h"
#include "pc/interrupt.h"
#include "pc/run.h"
#include "qxio/qxio.h"

namespace codeshow_test {
namespace {

const pc::Restore restore{restore_normal_operation, "COM STAT (RAM 16) may still be 16"};

struct Stopped {
  pc::Ending ending;
  std::string told;  // standard error
  Bytes sent;
  int com_stat_after = -1;
  std::string output;
};

// Stops CODESHOW at 1 s, while it waits for keys, and again `second_after` later.
Stopped stop_twice(int first, int second, pc::Micros second_after) {
  qxbench::Harness bench;
  bench.at(first_key, [=] { pc::request_stop(first); });
  bench.at(first_key + second_after, [=] { pc::request_stop(second); });
  reset_io_globals();
  char name[] = "codeshow";
  char* argv[] = {name, nullptr};
  Stopped run;
  testing::internal::CaptureStderr();
  run.ending = pc::run_stoppable(1, argv, codeshow_main, restore);
  run.told = testing::internal::GetCapturedStderr();
  run.sent = bench.sent();
  run.com_stat_after = bench.qx().peek(com_stat);
  run.output = bench.output();
  return run;
}

// The bytes on the line make whole commands: RAM writes of four bytes, RAM reads of two.
bool whole_commands(const Bytes& sent) {
  std::size_t at = 0;
  while (at < sent.size()) {
    if (sent[at] == 0xAD) {
      at += 4;
    } else if (sent[at] == 0xAC) {
      at += 2;
    } else {
      return false;
    }
  }
  return at == sent.size();
}

struct Case {
  const char* name;
  int first;
  int second;
  bool restored;
};

class SecondSignal : public testing::TestWithParam<Case> {};

TEST_P(SecondSignal, DuringTheRestore) {
  const Case& c = GetParam();
  Stopped run = stop_twice(c.first, c.second, 50ms);
  EXPECT_TRUE(whole_commands(run.sent));
  if (c.restored) {
    EXPECT_EQ(run.ending.signal_number, c.first);
    EXPECT_TRUE(run.output.ends_with("\nRestoring Normal operation\nComplete."));
    EXPECT_EQ(run.com_stat_after, 0);
    EXPECT_EQ(run.told, "");
  } else {
    EXPECT_EQ(run.ending.signal_number, c.second);
    EXPECT_TRUE(run.output.ends_with("\nRestoring Normal operation"));
    EXPECT_EQ(run.com_stat_after, hexall);
    EXPECT_NE(run.told.find(": stopped before the QX was put back: COM STAT (RAM 16) may still be "
                            "16; 'mempoke 16 0' restores normal operation\n"),
              std::string::npos)
        << run.told;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Codeshow, SecondSignal,
    testing::Values(Case{"TermThenTermIsFinished", SIGTERM, SIGTERM, true},
                    Case{"HangUpThenHangUpIsFinished", SIGHUP, SIGHUP, true},
                    Case{"TermThenCtrlCIsCutShort", SIGTERM, SIGINT, false},
                    Case{"CtrlCThenCtrlBackslashIsCutShort", SIGINT, SIGQUIT, false}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(SecondCtrlC, CutsTheRestoreOnlyBetweenWholeCommands) {
  for (auto after = 95ms; after < 160ms; after += 1ms) {
    SCOPED_TRACE(testing::Message() << "second Ctrl-C " << after.count() << " ms after the first");
    Stopped run = stop_twice(SIGINT, SIGINT, after);
    EXPECT_TRUE(whole_commands(run.sent));
    EXPECT_EQ(run.ending.signal_number, SIGINT);
  }
}

TEST(FirstSignal, PutsTheQxBackAndEndsByTheSignal) {
  Stopped run = stop_twice(SIGTERM, SIGTERM, 10s);
  EXPECT_EQ(run.ending.signal_number, SIGTERM);
  EXPECT_EQ(run.com_stat_after, 0);
  EXPECT_TRUE(whole_commands(run.sent));
}

}  // namespace
}  // namespace codeshow_test
