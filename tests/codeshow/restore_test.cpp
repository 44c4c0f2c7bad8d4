// Start-up, the mode set, and the restore phase: register 16 written back to 0 and read back, with
// up to ten attempts, after Esc and after a pair that never completes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench.h"
#include "codeshow/codeshow.h"
#include "pc/bios.h"
#include "tests/support/harness.h"

namespace codeshow_test {
namespace {

const Bytes mode_set = {0xAD, com_stat, 0x01, 0x00};
const Bytes mode_clear = {0xAD, com_stat, 0x00, 0x00};
const Bytes mode_read = {0xAC, com_stat};

std::size_t count(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

bool ends_with(const Bytes& bytes, const Bytes& tail) {
  return bytes.size() >= tail.size() && std::equal(tail.rbegin(), tail.rend(), bytes.rbegin());
}

TEST(StartUp, BannerComesBeforeTheRevisionLinesAndTheModeIsSetFirst) {
  qxbench::Harness bench;
  press(bench, {{0x76}});
  EXPECT_EQ(bench.run(codeshow_main, {"codeshow", "-v"}), 0);
  EXPECT_TRUE(bench.output().starts_with(banner + "\nCODESHOW program revision V2.00"
                                                  "\nQXIO program revision V2.00"
                                                  "\nACK time limit is 60 mS"
                                                  "\nSetting ASCII output mode\n"));
  const Bytes sent = bench.sent();
  ASSERT_GE(sent.size(), mode_set.size());
  EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 4), mode_set);
}

// A key typed before the program started is thrown away before the mode is set: it is no digit of
// a code.
TEST(StartUp, AKeyWaitingBeforeTheModeIsSetIsThrownAway) {
  qxbench::Harness bench;
  bench.user_types("x");
  while (!bench.bios().has_key()) bench.pump();
  std::optional<bool> key_at_first_byte;
  bench.on_sent([&](uint8_t) {
    if (!key_at_first_byte) key_at_first_byte = bench.bios().has_key();
  });
  press(bench, {{0x76}});
  EXPECT_EQ(bench.run(codeshow_main, {"codeshow"}), 0);
  EXPECT_EQ(key_at_first_byte, false);
  EXPECT_EQ(shown(bench), "76(76).");
}

TEST(Restore, AfterEscClearsTheModeChecksItAndKeysPassThroughAgain) {
  qxbench::Harness bench;
  press(bench, {{0x76}});
  EXPECT_EQ(bench.run(codeshow_main, {"codeshow"}), 0);
  EXPECT_TRUE(bench.output().ends_with("76(76).\nRestoring Normal operation\nComplete."));
  Bytes restore = mode_clear;
  restore.insert(restore.end(), mode_read.begin(), mode_read.end());
  EXPECT_TRUE(ends_with(bench.sent(), restore));
  EXPECT_EQ(bench.qx().peek(com_stat), 0);

  // Back in normal operation the QX sends the keyboard's codes as they are (once it has finished
  // typing what it was typing when the program ended).
  bench.clock().advance(1s);
  bench.qx().take_due(bench.now());
  const Bytes a_key = {0x1C, 0xF0, 0x1C};
  bench.qx().keyboard_send(a_key, bench.now());
  EXPECT_EQ(bench.qx().take_due(bench.now() + 1s), a_key);
}

TEST(Restore, WritesZeroOverEveryBitOfComStat) {
  qxbench::Harness bench;
  // Bits set before the program runs are overwritten by the mode set ...
  bench.qx().poke(com_stat, 0x25, bench.now());
  int during_display = -1;
  bench.at(first_key, [&] {
    during_display = bench.qx().peek(com_stat);
    // ... and bits set while it runs ("NEW RETURN", "JOY DIS") by the restore.
    bench.qx().poke(com_stat, hexall | 0x21, bench.now());
  });
  bench.at(first_key + key_spacing, [&] { bench.qx().keyboard_send(Bytes{0x76}, bench.now()); });
  EXPECT_EQ(bench.run(codeshow_main, {"codeshow"}), 0);
  EXPECT_EQ(during_display, hexall);
  EXPECT_EQ(bench.qx().peek(com_stat), 0);
  EXPECT_TRUE(bench.output().ends_with("\nComplete."));
}

TEST(Restore, TriesAgainWhileTheReadBackIsNotZero) {
  qxbench::Harness bench;
  // A QX that falls back into ASCII mode after the first two writes of 0.
  int writes_undone = 0;
  Bytes last;
  bench.on_sent([&](uint8_t byte) {
    last.push_back(byte);
    if (ends_with(last, mode_clear) && writes_undone < 2) {
      bench.qx().poke(com_stat, hexall, bench.now());
      ++writes_undone;
    }
  });
  press(bench, {{0x76}});
  EXPECT_EQ(bench.run(codeshow_main, {"codeshow", "-v"}), 0);
  EXPECT_EQ(count(bench.output(), "\nClearing ASCII mode\nChecking Mode"), 3u);
  EXPECT_TRUE(bench.output().ends_with("\nComplete."));
  EXPECT_EQ(bench.qx().peek(com_stat), 0);
}

// Each attempt lets a tenth of a second pass before it writes 0 and again before it reads the
// register back, so that digits the QX was still typing have come and are swept out. A tenth on
// the clock of hundredths is at least 90 ms.
TEST(Restore, PausesATenthBeforeEachWriteAndBeforeEachReadBack) {
  qxbench::Harness bench;
  Bytes sent;
  std::vector<std::chrono::microseconds> times;
  bool undone = false;
  bench.on_sent([&](uint8_t byte) {
    sent.push_back(byte);
    times.push_back(bench.now());
    // The first write of 0 does not take: a second attempt follows.
    if (!undone && ends_with(sent, mode_clear)) {
      bench.qx().poke(com_stat, hexall, bench.now());
      undone = true;
    }
  });
  press(bench, {{0x76}});
  EXPECT_EQ(bench.run(codeshow_main, {"codeshow"}), 0);

  auto starts = [&](const Bytes& what) {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i + what.size() <= sent.size(); ++i)
      if (std::equal(what.begin(), what.end(), sent.begin() + static_cast<std::ptrdiff_t>(i)))
        at.push_back(i);
    return at;
  };
  const std::vector<std::size_t> clears = starts(mode_clear);
  const std::vector<std::size_t> reads = starts(mode_read);
  ASSERT_EQ(clears.size(), 2u);
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_GE(times[clears[0]] - first_key, 90ms) << "after Esc";
  for (std::size_t k = 0; k < 2; ++k)
    EXPECT_GE(times[reads[k]] - times[clears[k] + mode_clear.size() - 1], 90ms) << "attempt " << k;
  EXPECT_GE(times[clears[1]] - times[reads[0] + mode_read.size() - 1], 90ms) << "between attempts";
}

// A QX that ignored the mode write passes the user's key through as an ordinary keystroke: its one
// character is half a pair.
TEST(LonePair, TimesOutReportsErrorAndRestores) {
  qxbench::Harness bench;
  bench.at(first_key - 500ms, [&] { bench.qx().poke(com_stat, 0, bench.now()); });
  bench.at(first_key, [&] { bench.user_types("a"); });
  EXPECT_EQ(bench.run(codeshow_main, {"codeshow"}), 0);
  EXPECT_EQ(shown(bench), "a\nGetkey Timeout error\nError");
  EXPECT_TRUE(bench.output().ends_with("\nRestoring Normal operation\nComplete."));
}

TEST(LonePair, WithNothingOnTheLineGivesUpAfterTenAttemptsAndStillExitsZero) {
  qxbench::Harness::Setup setup;
  setup.qx_present = false;
  qxbench::Harness bench(setup);
  bench.at(first_key, [&] { bench.user_types("a"); });
  EXPECT_EQ(bench.run(codeshow_main, {"codeshow", "-v"}), 0);
  EXPECT_NE(bench.output().find("\nSetting ASCII output mode\na\nGetkey Timeout error\nError"
                                "\nRestoring Normal operation"),
            std::string::npos);
  EXPECT_EQ(count(bench.output(), "\nChecking Mode"), 10u);
  EXPECT_TRUE(bench.output().ends_with("\nNot Restored!"));
}

}  // namespace
}  // namespace codeshow_test
