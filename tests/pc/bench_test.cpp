// The bench itself: the PC model, the in-process QX and the virtual clock working together.
#include <gtest/gtest.h>

#include "qxio/qxio.h"
#include "tests/support/harness.h"

namespace {

using namespace std::chrono_literals;

// Gives the next key, or -1 once the limit has passed. The loop has no pause of its own, so it
// relies on virtual time going on while it polls.
int wait_key(qxbench::Harness& bench, std::chrono::microseconds limit) {
  auto end = bench.now() + limit;
  while (bench.now() < end)
    if (kbhit()) return getch();
  return -1;
}

TEST(Bench, UserKeysPassThroughTheQx) {
  qxbench::Harness bench;
  bench.user_types("Hi");
  EXPECT_EQ(wait_key(bench, 100ms), 'H');
  EXPECT_EQ(wait_key(bench, 100ms), 'i');
  bool from_keyboard = false;
  for (const auto& line : bench.qx().trace().lines())
    from_keyboard |= line.direction == '<' && line.byte == 0x43;
  EXPECT_TRUE(from_keyboard);  // the code of I went out on the line
}

TEST(Bench, NoKeysReachThePcWhileTheQxOutputIsOff) {
  qxbench::Harness bench;
  bench.qx().poke(16, 4, bench.now());
  bench.user_types("a");
  EXPECT_EQ(wait_key(bench, 200ms), -1);
}

TEST(Bench, WithNothingOnTheLineKeysGoStraightToTheBuffer) {
  qxbench::Harness bench(qxbench::Harness::Setup{.qx_present = false});
  bench.user_types("k");
  EXPECT_EQ(wait_key(bench, 1ms), 'k');
  // With no QX there, nothing answers this byte, so the flag must stay clear.
  write_kbc_data(0xAD);
  EXPECT_FALSE(ack_flag_set());
}

TEST(Bench, TheQxAcknowledgesEveryByte) {
  qxbench::Harness bench;
  // Cleared first, so that a flag seen later can only come from the byte written next.
  clear_ack_flag();
  write_kbc_data(0xAD);
  auto end = bench.now() + 10ms;
  while (!ack_flag_set() && bench.now() < end) {
  }
  EXPECT_TRUE(ack_flag_set());
}

TEST(Bench, ScheduledActionsRunOnTime) {
  qxbench::Harness bench;
  // Due at 5 ms: the first wait gives up at 4 ms with -1, and the second, running on to about 24
  // ms, gets the key.
  bench.at(bench.now() + 5ms, [&] { bench.qx_types("g"); });
  EXPECT_EQ(wait_key(bench, 4ms), -1);
  EXPECT_EQ(wait_key(bench, 20ms), 'g');
}

TEST(Bench, AScriptAnswersInPlaceOfASilentQx) {
  qxbench::Harness bench;
  // Silenced so that the 7 can come only from the script below.
  bench.qx().set_silent(true);
  std::vector<uint8_t> seen;
  bench.on_sent([&](uint8_t byte) {
    seen.push_back(byte);
    if (byte == 0xAC) bench.qx_types("7");
  });
  write_kbc_data(0xAC);
  EXPECT_EQ(wait_key(bench, 20ms), '7');
  // The hook must have run for the byte sent to the QX and not for the key typed in reply.
  EXPECT_EQ(seen, std::vector<uint8_t>{0xAC});
}

}  // namespace
