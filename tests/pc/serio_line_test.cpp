// The serio_raw line against a stand-in for the device node: a pseudo-terminal whose other end runs
// the QX model behind the 8042's translation (or without it, as in the port's direct mode).
#include "pc/serio_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "pc/clock.h"
#include "pc/console.h"
#include "pc/machine.h"
#include "ps2/ps2.h"
#include "qxio/qxio.h"
#include "qxsim/model/device.h"
#include "tests/support/wait_until.h"

namespace {

using namespace std::chrono_literals;

class SerioStandIn {
 public:
  explicit SerioStandIn(bool translated) : translated_(translated) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master_);
    unlockpt(master_);
    path_ = ptsname(master_);
    // No line discipline between the two ends: bytes pass as they are, as through serio_raw.
    int slave = open(path_.c_str(), O_RDWR | O_NOCTTY);
    termios mode;
    tcgetattr(slave, &mode);
    cfmakeraw(&mode);
    tcsetattr(slave, TCSANOW, &mode);
    held_slave_ = slave;
    worker_ = std::thread([this] { serve(); });
  }
  ~SerioStandIn() {
    running_ = false;
    worker_.join();
    close(held_slave_);
    close(master_);
  }
  const std::string& path() const { return path_; }
  template <typename F>
  auto with_qx(F f) {
    std::lock_guard lock(mutex_);
    return f(qx_);
  }

 private:
  void serve() {
    pc::SystemClock clock;
    ps2::Translator translator;
    while (running_) {
      pollfd readable{master_, POLLIN, 0};
      poll(&readable, 1, 1);
      std::lock_guard lock(mutex_);
      uint8_t byte;
      while ((readable.revents & POLLIN) && read(master_, &byte, 1) == 1) {
        qx_.receive(byte, clock.now());
        readable.revents = 0;
        pollfd again{master_, POLLIN, 0};
        if (poll(&again, 1, 0) > 0) readable.revents = again.revents;
      }
      for (uint8_t out : qx_.take_due(clock.now())) {
        if (!translated_) {
          (void)!write(master_, &out, 1);
        } else if (auto code = translator.feed(out)) {
          (void)!write(master_, &*code, 1);
        }
      }
    }
  }

  bool translated_;
  int master_ = -1;
  int held_slave_ = -1;
  std::string path_;
  std::mutex mutex_;
  qxsim::Device qx_;
  std::atomic<bool> running_{true};
  std::thread worker_;
};

class SerioLine : public testing::TestWithParam<bool> {};

TEST_P(SerioLine, CarriesTheLinkCore) {
  SerioStandIn stand_in(GetParam());
  std::string why;
  std::string notice;
  // A pseudo-terminal is no serio_raw node: the mode is the one QX_SERIO_TRANSLATED gives.
  auto line = pc::SerioLine::open(stand_in.path(), serio::Sysfs(), GetParam() ? "1" : "0", 0ms, why,
                                  notice);
  ASSERT_TRUE(line) << why;
  pc::SystemClock clock;
  pc::CapturedConsole console;
  pc::Machine machine(clock, *line, console);
  pc::install(&machine);
  reset_io_globals();

  IOverbose = 1;
  write_ram(29, 50);
  EXPECT_EQ(console.transcript(), "\nWriting 50 into RAM location 29...@#$@#$@#$@#$  Done");
  IOverbose = 0;
  EXPECT_EQ(stand_in.with_qx([](qxsim::Device& qx) { return qx.peek(29); }), 50);

  stand_in.with_qx([](qxsim::Device& qx) {
    qx.poke(30, 0xC8, std::chrono::microseconds(0));
    return 0;
  });
  EXPECT_EQ(read_ram(30, 50), 200);
  pc::install(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Modes, SerioLine, testing::Values(true, false),
                         [](const auto& info) { return info.param ? "translated" : "direct"; });

TEST(SerioLineOpen, SaysWhichNodeAndWhatToDo) {
  std::string why;
  std::string notice;
  EXPECT_FALSE(pc::SerioLine::open("/dev/serio_raw_missing", serio::Sysfs("/nonexistent"), nullptr,
                                   0ms, why, notice));
  EXPECT_EQ(why,
            "cannot open /dev/serio_raw_missing: No such file or directory; bind serio_raw to the "
            "keyboard port first (see the README)");
}

// Two programs on one node take turns: the second waits while the first has it open (here a
// plain file stands for the node), and gets it once the first has let go.
TEST(SerioLineOpen, OneProgramAtATime) {
  char path[] = "/tmp/qx-node-XXXXXX";
  int made = mkstemp(path);
  ASSERT_GE(made, 0);
  close(made);
  std::string why, notice;
  auto first = pc::SerioLine::open(path, serio::Sysfs("/nonexistent"), "1", 0ms, why, notice);
  ASSERT_TRUE(first) << why;
  EXPECT_FALSE(pc::SerioLine::open(path, serio::Sysfs("/nonexistent"), "1", 0ms, why, notice));
  EXPECT_EQ(why, std::string("the QX line ") + path +
                     " is busy: another program holds it; wait until it ends");
  EXPECT_FALSE(pc::SerioLine::open(path, serio::Sysfs("/nonexistent"), "1", 20ms, why, notice));
  EXPECT_EQ(why, std::string("the QX line ") + path +
                     " is still busy after 20 ms: another program holds it; wait until it ends");
  first.reset();
  EXPECT_TRUE(pc::SerioLine::open(path, serio::Sysfs("/nonexistent"), "1", 0ms, why, notice))
      << why;
  unlink(path);
}

// serio_raw keeps what came while the node was closed for the next program that opens it (here a
// FIFO stands for the node): the tail of a key's release that the last program left, which read
// alone passes for a press, is not the new program's. What comes after it opened is.
TEST(SerioLineOpen, WhatCameBeforeItOpenedIsNotReceived) {
  char folder[] = "/tmp/qx-node-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string path = std::string(folder) + "/serio_raw0";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  int qx = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(qx, 0);
  const uint8_t left[] = {0x45};  // the last byte of a '0' released
  ASSERT_EQ(write(qx, left, sizeof left), 1);
  std::string why, notice;
  auto line = pc::SerioLine::open(path, serio::Sysfs("/nonexistent"), "0", 0ms, why, notice);
  ASSERT_TRUE(line) << why;
  std::vector<uint8_t> arrived;
  line->receive(arrived);
  EXPECT_TRUE(arrived.empty());
  const uint8_t key[] = {0x1C, 0xF0, 0x1C};  // 'a' pressed and released
  ASSERT_EQ(write(qx, key, sizeof key), 3);
  line->receive(arrived);
  EXPECT_EQ(arrived, std::vector<uint8_t>(key, key + 3));
  line.reset();
  close(qx);
  unlink(path.c_str());
  rmdir(folder);
}

}  // namespace

// A far end that never stops sending (here /dev/zero) is read a bounded amount per poll. Other
// runs of this test lock /dev/zero too, each for a moment: it waits its turn.
TEST(DeviceLine, ReadsABoundedAmountPerPoll) {
  std::string why, notice;
  auto line = pc::SerioLine::open("/dev/zero", serio::Sysfs("/nonexistent"), "1",
                                  qxtest::kWaitLimit, why, notice);
  ASSERT_TRUE(line) << why;
  std::vector<uint8_t> arrived;
  line->receive(arrived);
  EXPECT_GT(arrived.size(), 0u);
  EXPECT_LE(arrived.size(), 4096u);
}
