// Choosing the line from QX_LINE: what the user is told when it cannot be used.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "pc/line.h"
#include "pc/serio_line.h"
#include "tests/support/case_name.h"

namespace {

// Runs connect_line with QX_LINE set to `line` and gives what it said on standard error; the line
// it gave must be one with nothing on it.
std::string told_for(const std::string& line) {
  setenv("QX_LINE", line.c_str(), 1);
  testing::internal::CaptureStderr();
  auto connected = pc::connect_line();
  std::string told = testing::internal::GetCapturedStderr();
  unsetenv("QX_LINE");
  EXPECT_EQ(connected->fd(), -1);
  return told;
}

struct MissingCase {
  const char* line;
  const char* told;
};

class MissingLine : public testing::TestWithParam<MissingCase> {};

// What to do about a missing node depends on the serio ports this machine has; kAdvice stands for
// it (the advice itself is tested against a fake sysfs).
constexpr const char* kAdvice = "<advice>";

TEST_P(MissingLine, SaysWhatToDo) {
  std::string told = GetParam().told;
  if (auto at = told.find(kAdvice); at != std::string::npos)
    told.replace(at, std::strlen(kAdvice), pc::missing_node_advice(pc::SerioSysfs()));
  EXPECT_EQ(told_for(GetParam().line), told);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, MissingLine,
    testing::Values(
        MissingCase{
            "/dev/serio_raw_missing",
            "qxio: cannot open /dev/serio_raw_missing: No such file or directory; <advice>; "
            "going on with nothing on the line\n"},
        MissingCase{"/tmp/qx-no-such-folder/line",
                    "qxio: no QX simulator is listening on /tmp/qx-no-such-folder/line (start one "
                    "with: qxsim start --socket /tmp/qx-no-such-folder/line); going on with "
                    "nothing on the line\n"}),
    [](const auto& info) { return qxtest::case_name(info.param.line); });

// Whoever listens on the line hears the user's keys: a socket another user listens on is not used.
TEST(SocketLine, RefusesASimulatorOfAnotherUser) {
  constexpr uid_t kNobody = 65534;
  if (geteuid() != 0) GTEST_SKIP() << "needs root to listen as another user";
  char folder_template[] = "/tmp/qx-connect-XXXXXX";
  ASSERT_NE(mkdtemp(folder_template), nullptr);
  std::string folder = folder_template;
  ASSERT_EQ(chown(folder.c_str(), kNobody, kNobody), 0);
  std::string path = folder + "/line";

  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Another user's simulator: it listens and would hand out the line to anyone.
    close(ready[0]);
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(1);
    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 1) != 0)
      _exit(1);
    (void)!write(ready[1], "R", 1);
    int client = accept(listener, nullptr, nullptr);
    (void)!write(client, "{\"ok\":true}\n", 12);
    char end;
    (void)!read(client, &end, 1);
    _exit(0);
  }
  close(ready[1]);
  char answer = 0;
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  close(ready[0]);

  EXPECT_EQ(told_for(path), "qxio: cannot use the QX simulator on " + path +
                                ": it is run by another user (uid 65534), not by you; going on "
                                "with nothing on the line\n");

  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  std::filesystem::remove_all(folder);
}

}  // namespace
