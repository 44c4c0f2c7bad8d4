#include "pc/machine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

#include "pc/interrupt.h"
#include "pc/platform.h"
#include "wire/limits.h"

namespace {

using namespace std::chrono_literals;

// A line whose far end is the test.
class TestLine final : public pc::Line {
 public:
  explicit TestLine(bool translated = false) : translated_(translated) {}
  void send(uint8_t byte) override { sent.push_back(byte); }
  void receive(std::vector<uint8_t>& out) override {
    out.insert(out.end(), arriving.begin(), arriving.end());
    arriving.clear();
  }
  bool translated() const override { return translated_; }

  std::vector<uint8_t> sent;
  std::vector<uint8_t> arriving;

 private:
  bool translated_;
};

struct MachineTest : testing::Test {
  pc::VirtualClock clock{pc::TimeOfDay{12, 0, 0, 0}};
  TestLine line;
  pc::CapturedConsole console;
  pc::Machine machine{clock, line, console};
};

TEST_F(MachineTest, InputBufferStaysFullWhileTheByteGoesOut) {
  machine.write_kbc_data(0xAD);
  EXPECT_EQ(line.sent, std::vector<uint8_t>{0xAD});
  auto start = clock.now();
  EXPECT_NE(machine.read_kbc_status() & kbc_input_full, 0);
  while (machine.read_kbc_status() & kbc_input_full) {
  }
  EXPECT_EQ(clock.now() - start, pc::Machine::kByteOut);
}

TEST_F(MachineTest, SetTwoFromTheLineIsTranslatedBeforeTheBios) {
  line.arriving = {0x12, 0x1C, 0xF0, 0x1C, 0xF0, 0x12, 0xFA};
  EXPECT_EQ(machine.getch(), 'A');
  EXPECT_FALSE(machine.kbhit());
  EXPECT_TRUE(machine.ack_flag_set());
}

TEST(Machine, ATranslatedLineGoesStraightToTheBios) {
  pc::VirtualClock clock{pc::TimeOfDay{12, 0, 0, 0}};
  TestLine line(true);
  pc::CapturedConsole console;
  pc::Machine machine{clock, line, console};
  line.arriving = {0x1E, 0x9E};
  EXPECT_EQ(machine.getch(), 'a');
}

TEST_F(MachineTest, TheUsersKeysGoToTheBufferWhenNoKeyboardIsBehindTheLine) {
  machine.press_user_key(std::vector<uint8_t>{0x1C});
  machine.press_user_key(std::vector<uint8_t>{0xF0, 0x1C});
  EXPECT_EQ(machine.getch(), 'a');
  EXPECT_TRUE(line.sent.empty());
}

TEST_F(MachineTest, AfterSomethingHappensAFewPollsAreFreeThenPollsWait) {
  machine.write_kbc_data(0xAD);
  clock.advance(pc::Machine::kByteOut);
  auto start = clock.now();
  for (int i = 0; i < pc::Machine::kFreePolls; ++i) EXPECT_FALSE(machine.kbhit());
  EXPECT_EQ(clock.now(), start);
  EXPECT_FALSE(machine.kbhit());
  EXPECT_EQ(clock.now() - start, pc::VirtualClock::kStep);
  line.arriving = {0x1C};
  start = clock.now();
  EXPECT_TRUE(machine.kbhit());
  EXPECT_TRUE(machine.kbhit());  // a waiting key costs no wait
  EXPECT_EQ(clock.now() - start, pc::VirtualClock::kStep);
}

TEST_F(MachineTest, ReadingTheClockWaitsNoLongerThanToTheNextHundredth) {
  clock.advance(1s + 9900us);
  while (machine.read_clock().hundredths == 0) {
  }
  EXPECT_EQ(clock.now(), 1s + 10ms);
}

// A program the system held up (its clock moved on with no poll of its) sees the time pass its
// limit only with what the line brought meanwhile already in the buffer: the reply came in time.
TEST_F(MachineTest, WhatCameWhileTheProgramWasHeldUpIsInTheBufferWhenItSeesTheTime) {
  machine.read_clock();
  line.arriving = {0x1C, 0xF0, 0x1C};
  clock.advance(500ms);
  EXPECT_EQ(machine.read_clock().seconds, 0);
  EXPECT_TRUE(machine.kbhit());
  EXPECT_EQ(machine.getch(), 'a');
}

// A clock that notes the bound of every wait; the line brings a key at the second.
class NotingClock final : public pc::Clock {
 public:
  explicit NotingClock(TestLine& line) : line_(line) {}
  pc::Micros now() override { return inner_.now(); }
  pc::TimeOfDay time_of_day() override { return inner_.time_of_day(); }
  pc::Micros until_next_hundredth() override { return inner_.until_next_hundredth(); }
  bool wait(std::span<const int> fds, pc::Micros bound) override {
    bounds.push_back(bound);
    if (bounds.size() == 2) line_.arriving = {0x1C, 0xF0, 0x1C};
    return inner_.wait(fds, bound);
  }

  std::vector<pc::Micros> bounds;

 private:
  TestLine& line_;
  pc::VirtualClock inner_{pc::TimeOfDay{12, 0, 0, 0}};
};

// Only a key, a byte on the line or a stop can end the wait for a key: it has no deadline, so a
// program at its prompt never wakes for nothing.
TEST(Machine, WaitingForAKeyHasNoDeadline) {
  TestLine line;
  NotingClock clock(line);
  pc::CapturedConsole console;
  pc::Machine machine{clock, line, console};
  EXPECT_EQ(machine.getch(), 'a');
  EXPECT_THAT(clock.bounds, testing::ElementsAre(pc::Clock::kForever, pc::Clock::kForever));
}

// So a stop must wake it: one asked for just before the wait still ends it at once.
TEST(Machine, AStopAskedJustBeforeTheWaitForAKeyEndsIt) {
  pc::SystemClock clock;
  TestLine line;
  pc::CapturedConsole console;
  pc::Machine machine{clock, line, console};
  pc::catch_interrupts(nullptr, "");
  pc::request_stop(SIGTERM);
  alarm(20);  // a wait that missed it would never end
  EXPECT_THROW(machine.getch(), pc::Interrupted);
  alarm(0);
  pc::clear_stop_requests();
}

// At a test's pace the PC's clock runs that many times as fast as the real one, its time of day
// with it, so that the PC keeps its timing against a simulated QX at the same pace.
TEST(SystemClock, AtTenTimesThePaceAWaitOfTheClocksTakesATenthOfTheRealTime) {
  setenv(wire::kPaceVariable, "10", 1);
  pc::SystemClock clock;
  unsetenv(wire::kPaceVariable);
  auto hundredths = [](pc::TimeOfDay t) {
    return t.hours * 360000 + t.minutes * 6000 + t.seconds * 100 + t.hundredths;
  };
  auto real_before = std::chrono::steady_clock::now();
  pc::Micros before = clock.now();
  int day_before = hundredths(clock.time_of_day());
  clock.wait({}, 300ms);
  int day_after = hundredths(clock.time_of_day());
  pc::Micros after = clock.now();
  auto real = std::chrono::steady_clock::now() - real_before;
  EXPECT_GE(after - before, 300ms);
  // The clock reads whole microseconds: two readings may be apart by up to one more than the
  // time between them.
  EXPECT_LT(after - before, 10 * real + 1us);
  EXPECT_LT(real, 200ms);  // 30 ms; 300 at the true pace
  EXPECT_GE((day_after - day_before + 8640000) % 8640000, 30);
}

TEST(VirtualClock, TimeOfDayWrapsAtMidnight) {
  pc::VirtualClock clock{pc::TimeOfDay{23, 59, 59, 95}};
  clock.advance(60ms);
  auto t = clock.time_of_day();
  EXPECT_EQ(t.hours * 360000 + t.minutes * 6000 + t.seconds * 100 + t.hundredths, 1);
}

}  // namespace
