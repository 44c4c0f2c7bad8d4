// inputs and watch on the test bench: the input state as INBITS reads it, the changes with their
// times, and the QX's output to the computer put back however a run ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "pc/interrupt.h"
#include "tests/qxctl/bench.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using namespace qxctltest;

long polls(const qxbench::Harness& bench) {
  return std::count(bench.sent().begin(), bench.sent().end(), kInputState);
}

TEST(Inputs, ListsTheActiveOnesAndPutsTheOutputBack) {
  qxbench::Harness bench;
  bench.qx().set_input(5, true, bench.now());
  bench.qx().set_input(39, true, bench.now());
  const auto outcome = run_qxctl(bench, {"inputs"});
  EXPECT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "5 on\n39 on\n");
  EXPECT_EQ(polls(bench), 1);
  EXPECT_EQ(bench.qx().peek(kComStat), 0);
  EXPECT_EQ(json::parse(run_qxctl(bench, {"inputs", "--json"}).out),
            json::parse(R"({"count":40,"active":[5,39]})"));
}

TEST(Inputs, NamedOnesGetTheirStateTheSwappedPairsIncluded) {
  qxbench::Harness bench({.qx = {.model = 64}});
  bench.qx().set_input(40, true, bench.now());
  bench.qx().set_input(63, true, bench.now());
  EXPECT_EQ(run_qxctl(bench, {"inputs", "40", "41", "62", "63"}).out,
            "40 on\n41 off\n62 off\n63 on\n");
  EXPECT_EQ(run_qxctl(bench, {"inputs", "--numeric", "41", "40"}).out, "0\n1\n");
  EXPECT_EQ(run_qxctl(bench, {"inputs", "--numeric"}).out, "40\n63\n");
  const auto doc = json::parse(run_qxctl(bench, {"inputs", "--json", "40", "0x29"}).out);
  EXPECT_EQ(doc["count"], 64);
  EXPECT_EQ(doc["inputs"], json::parse(R"([{"input":40,"active":true},
                                            {"input":41,"active":false}])"));
}

TEST(Inputs, AnInputTheQxHasNotIsToldAndTheOutputPutBack) {
  qxbench::Harness bench;
  const auto outcome = run_qxctl(bench, {"inputs", "45"});
  EXPECT_EQ(outcome.code, 1);
  EXPECT_EQ(outcome.err, "qxctl: the QX has 40 inputs, 0 to 39; it has no input 45\n");
  EXPECT_EQ(bench.qx().peek(kComStat), 0);
}

TEST(Inputs, ASilentQxEndsWith1) {
  qxbench::Harness bench;
  bench.qx().set_silent(true);
  const auto outcome = run_qxctl(bench, {"inputs"});
  EXPECT_EQ(outcome.code, 1);
  EXPECT_EQ(outcome.out, "");
  EXPECT_TRUE(outcome.err.starts_with("qxctl: the QX did not take the switch")) << outcome.err;
}

TEST(Inputs, AGarbledReplyEndsWith1AndTheOutputPutBack) {
  qxbench::Harness bench;
  // Its reply to the input state command is typed garbled, nothing else: the fault is on from
  // the address of the read that comes before it (COM STAT's, switching the output off) to the
  // next write (switching it on again).
  bench.on_sent([&](uint8_t byte) {
    const auto& sent = bench.sent();
    if (byte == kComStat && sent.size() >= 2 && sent[sent.size() - 2] == 0xAC)
      bench.qx().set_fault(qxsim::Fault::garble, true, {100, 1});
    if (byte == 0xAD) bench.qx().set_fault(qxsim::Fault::garble, false);
  });
  const auto outcome = run_qxctl(bench, {"inputs"});
  EXPECT_EQ(outcome.code, 1);
  EXPECT_EQ(outcome.err, "qxctl: the QX did not answer the input state read\n");
  EXPECT_EQ(bench.qx().peek(kComStat), 0);
}

TEST(Watch, PrintsEachChangeWithItsTimeUntilTheCount) {
  qxbench::Harness bench;
  bench.at(300ms, [&] { bench.qx().set_input(5, true, bench.now()); });
  bench.at(400ms, [&] { bench.qx().set_input(6, true, bench.now()); });
  bench.at(700ms, [&] { bench.qx().set_input(5, false, bench.now()); });
  bench.at(900ms, [&] { bench.qx().set_input(7, true, bench.now()); });
  const auto outcome = run_qxctl(bench, {"watch", "--utc", "-n", "3"});
  EXPECT_EQ(outcome.code, 0) << outcome.err;
  std::istringstream lines(outcome.out);
  std::vector<std::string> seen;
  for (std::string line; std::getline(lines, line);) seen.push_back(line);
  ASSERT_EQ(seen.size(), 3u) << outcome.out;
  for (const auto& line : seen) EXPECT_TRUE(line.starts_with("2026-01-02T03:04:05.")) << line;
  EXPECT_TRUE(seen[0].ends_with("Z  5 on"));
  EXPECT_TRUE(seen[1].ends_with("Z  6 on"));
  EXPECT_TRUE(seen[2].ends_with("Z  5 off"));
  // Each seen at the first poll after its change: within the interval and the read.
  EXPECT_GE(seen[0].substr(20, 3), "300");
  EXPECT_LE(seen[0].substr(20, 3), "450");
  EXPECT_EQ(bench.qx().peek(kComStat), 0);
}

TEST(Watch, OnlyTheNamedInputsAreWatched) {
  qxbench::Harness bench;
  bench.at(200ms, [&] { bench.qx().set_input(5, true, bench.now()); });
  bench.at(400ms, [&] { bench.qx().set_input(7, true, bench.now()); });
  const auto outcome = run_qxctl(bench, {"watch", "7", "-n", "1", "--monotonic"});
  EXPECT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_TRUE(outcome.out.ends_with("  7 on\n")) << outcome.out;
  // The monotonic clock in seconds: the bench's, from 0.
  EXPECT_TRUE(outcome.out.starts_with("0.4") || outcome.out.starts_with("0.5")) << outcome.out;
}

TEST(Watch, JsonLinesOneDocumentEachWithTheLocalTimeAndItsOffset) {
  const char* before = std::getenv("TZ");
  const std::string kept = before ? before : "";
  setenv("TZ", "XYZ-1", 1);  // an hour east of UTC
  tzset();
  qxbench::Harness bench;
  bench.at(200ms, [&] { bench.qx().set_input(3, true, bench.now()); });
  bench.at(500ms, [&] { bench.qx().set_input(3, false, bench.now()); });
  const auto outcome = run_qxctl(bench, {"watch", "--json", "-n", "2"});
  if (before) {
    setenv("TZ", kept.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  std::istringstream lines(outcome.out);
  std::vector<json> docs;
  for (std::string line; std::getline(lines, line);) docs.push_back(json::parse(line));
  ASSERT_EQ(docs.size(), 2u);
  EXPECT_EQ(docs[0]["input"], 3);
  EXPECT_EQ(docs[0]["active"], true);
  EXPECT_EQ(docs[1]["active"], false);
  const std::string time = docs[0]["time"];
  EXPECT_TRUE(time.starts_with("2026-01-02T04:04:05.")) << time;
  EXPECT_TRUE(time.ends_with("+01:00")) << time;
}

TEST(Watch, PollsAtTheIntervalAndEndsAfterAQuietSpell) {
  qxbench::Harness bench;
  const auto outcome = run_qxctl(bench, {"watch", "--idle-timeout", "1"});
  EXPECT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "");
  EXPECT_GE(bench.now(), 1s);
  EXPECT_LT(bench.now(), 1300ms);
  // Every 100 ms, and one to begin with.
  EXPECT_GE(polls(bench), 10);
  EXPECT_LE(polls(bench), 12);

  qxbench::Harness slower;
  EXPECT_EQ(run_qxctl(slower, {"watch", "--idle-timeout", "1", "--interval", "250"}).code, 0);
  EXPECT_GE(polls(slower), 4);
  EXPECT_LE(polls(slower), 6);
}

TEST(Watch, AChangeStartsTheQuietSpellAnew) {
  qxbench::Harness bench;
  bench.at(800ms, [&] { bench.qx().set_input(5, true, bench.now()); });
  const auto outcome = run_qxctl(bench, {"watch", "--idle-timeout", "1"});
  EXPECT_EQ(outcome.code, 0);
  EXPECT_TRUE(outcome.out.ends_with("  5 on\n"));
  EXPECT_GE(bench.now(), 1800ms);
}

struct StopCase {
  const char* name;
  std::vector<std::string> args;
  int signal_number;
};

class Stopped : public ::testing::TestWithParam<StopCase> {};

TEST_P(Stopped, PutsTheOutputBackAndEndsByTheSignal) {
  const StopCase& c = GetParam();
  qxbench::Harness bench;
  // Stopped once the output is off, in the middle of the reads.
  bench.on_sent([&](uint8_t byte) {
    if (byte == kInputState && polls(bench) == 3) pc::request_stop(c.signal_number);
  });
  const auto outcome = run_qxctl(bench, c.args);
  EXPECT_EQ(outcome.signal_number, c.signal_number);
  EXPECT_EQ(bench.qx().peek(kComStat), 0);
  pc::clear_stop_requests();
}

INSTANTIATE_TEST_SUITE_P(
    Qxctl, Stopped,
    ::testing::Values(StopCase{"WatchInterrupted", {"watch"}, SIGINT},
                      StopCase{"WatchTerminated", {"watch", "--json"}, SIGTERM},
                      StopCase{"WatchHungUp", {"watch"}, SIGHUP},
                      StopCase{"WatchQuit", {"watch"}, SIGQUIT},
                      StopCase{"WatchReaderGone", {"watch", "--json"}, SIGPIPE}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StoppedInputs, WhileTheOutputIsOffPutsItBackAndEndsByTheSignal) {
  qxbench::Harness bench;
  bench.on_sent([&](uint8_t byte) {
    if (byte == kInputState) pc::request_stop(SIGTERM);
  });
  const auto outcome = run_qxctl(bench, {"inputs"});
  EXPECT_EQ(outcome.signal_number, SIGTERM);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(bench.qx().peek(kComStat), 0);
  pc::clear_stop_requests();
}

}  // namespace
