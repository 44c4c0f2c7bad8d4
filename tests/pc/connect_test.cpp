// Choosing the line from QX_LINE: a line that cannot be had is told in one line, with the line, the
// reason and what to do, and no line is given (the program then ends with 69).
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/line.h"
#include "pc/serio_line.h"
#include "tests/support/case_name.h"
#include "tests/support/listening_socket.h"
#include "wire/limits.h"
#include "wire/socket.h"

namespace {

using namespace std::chrono_literals;

// Runs connect_line with QX_LINE set to `line` and gives what it said on standard error.
std::string told_for(const std::string& line, bool connects = false) {
  setenv("QX_LINE", line.c_str(), 1);
  testing::internal::CaptureStderr();
  auto connected = pc::connect_line();
  std::string told = testing::internal::GetCapturedStderr();
  unsetenv("QX_LINE");
  EXPECT_EQ(connected != nullptr, connects);
  return told;
}

struct UnavailableCase {
  const char* line;
  const char* told;
};

class Unavailable : public testing::TestWithParam<UnavailableCase> {};

// What to do about a missing node depends on the serio ports this machine has; kAdvice stands for
// it (the advice itself is tested against a fake sysfs).
constexpr const char* kAdvice = "<advice>";

// A socket nobody listens on is waited for as a simulator that is starting: not for long here.
TEST_P(Unavailable, SaysWhyAndWhatToDoInOneLine) {
  std::string told = GetParam().told;
  if (auto at = told.find(kAdvice); at != std::string::npos)
    told.replace(at, std::strlen(kAdvice), pc::missing_node_advice(serio::Sysfs()));
  setenv(wire::kStartingLimit.variable, "20", 1);
  EXPECT_EQ(told_for(GetParam().line), told);
  unsetenv(wire::kStartingLimit.variable);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Unavailable,
    testing::Values(
        UnavailableCase{"/dev/serio_raw_missing",
                        "pc_test: cannot open /dev/serio_raw_missing: No such file or directory; "
                        "<advice>\n"},
        UnavailableCase{"/tmp/qx-no-such-folder/line",
                        "pc_test: no QX simulator is listening on /tmp/qx-no-such-folder/line; "
                        "start one with: qxsim start --socket /tmp/qx-no-such-folder/line\n"},
        UnavailableCase{"/etc/passwd",
                        "pc_test: the QX line /etc/passwd is a regular file, not a line; set "
                        "QX_LINE to a qxsim socket, a /dev/serio_rawN node or none\n"},
        UnavailableCase{"/etc",
                        "pc_test: the QX line /etc is a folder, not a line; set QX_LINE "
                        "to a qxsim socket, a /dev/serio_rawN node or none\n"},
        // Its endless bytes would be taken for the QX's.
        UnavailableCase{"/dev/zero",
                        "pc_test: the QX line /dev/zero is a character device but no serio_raw "
                        "node; set QX_LINE to a qxsim socket, a /dev/serio_rawN node or none\n"}),
    [](const auto& info) { return qxtest::case_name(info.param.line); });

class LineFolder : public testing::Test {
 protected:
  void SetUp() override {
    char folder_template[] = "/tmp/qx-connect-XXXXXX";
    ASSERT_NE(mkdtemp(folder_template), nullptr);
    folder = folder_template;
    path = folder + "/line";
  }
  void TearDown() override {
    if (child > 0) {
      kill(child, SIGTERM);
      waitpid(child, nullptr, 0);
    }
    std::filesystem::remove_all(folder);
  }

  // A simulator stand-in on `path` that listens after `delay`, as user `uid`, and hands the line to
  // whoever asks first. Returns once it listens, unless `delay` is not zero.
  void serve(std::chrono::milliseconds delay, uid_t uid) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      signal(SIGPIPE, SIG_IGN);  // nobody may wait for its word that it listens
      if (uid != geteuid() && (setgid(uid) != 0 || setuid(uid) != 0)) _exit(1);
      usleep(static_cast<useconds_t>(delay.count() * 1000));
      wire::UniqueFd listener = qxtest::listening_socket(path, 1);
      if (!listener) _exit(1);
      (void)!write(ready[1], "R", 1);
      int client = accept(listener.get(), nullptr, nullptr);
      (void)!write(client, "{\"ok\":true}\n", 12);
      if (leaves_bytes_unread) {
        pollfd sent{client, POLLIN, 0};
        (void)!poll(&sent, 1, -1);
        _exit(0);
      }
      char end;
      (void)!read(client, &end, 1);
      _exit(0);
    }
    close(ready[1]);
    if (delay == 0ms) {
      char answer = 0;
      ASSERT_EQ(read(ready[0], &answer, 1), 1);
    }
    close(ready[0]);
  }

  std::string folder;
  std::string path;
  pid_t child = -1;
  bool leaves_bytes_unread = false;  // it goes once the program has sent something
};

TEST_F(LineFolder, AFifoIsNoLine) {
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  EXPECT_EQ(told_for(path), "pc_test: the QX line " + path +
                                " is a FIFO, not a line; set QX_LINE to a qxsim socket, a "
                                "/dev/serio_rawN node or none\n");
}

// Started a moment before the program, it is not listening yet: the program waits for it.
TEST_F(LineFolder, ASimulatorThatIsStillStartingIsWaitedFor) {
  serve(30ms, geteuid());
  EXPECT_EQ(told_for(path, true), "");
}

// A simulator that goes with the program's bytes still unread resets the connection rather than
// closing it: the program tells the loss the same way.
TEST_F(LineFolder, ASimulatorThatGoesWithBytesUnreadHasClosedTheConnection) {
  leaves_bytes_unread = true;
  serve(0ms, geteuid());
  setenv("QX_LINE", path.c_str(), 1);
  auto line = pc::connect_line();
  unsetenv("QX_LINE");
  ASSERT_NE(line, nullptr);
  // It may be gone before the byte is written, so the loss is seen on sending or on receiving.
  testing::internal::CaptureStderr();
  line->send(0xEE);
  if (line->fd() != -1) {
    pollfd gone{line->fd(), POLLIN, 0};
    EXPECT_EQ(poll(&gone, 1, 20000), 1);
    std::vector<uint8_t> bytes;
    line->receive(bytes);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "pc_test: lost the QX simulator on " + path +
                " (it closed the connection); going on with nothing on the line\n");
  EXPECT_EQ(line->fd(), -1);
}

// Whoever listens on the line hears the user's keys: a socket another user listens on is not used.
TEST_F(LineFolder, ASimulatorOfAnotherUserIsRefused) {
  constexpr uid_t kNobody = 65534;
  if (geteuid() != 0) GTEST_SKIP() << "needs root to listen as another user";
  ASSERT_EQ(chown(folder.c_str(), kNobody, kNobody), 0);
  serve(0ms, kNobody);
  EXPECT_EQ(told_for(path), "pc_test: cannot use the QX simulator on " + path +
                                ": it is run by another user (uid 65534), not by you; start one "
                                "of your own with: qxsim start --socket PATH\n");
}

}  // namespace
