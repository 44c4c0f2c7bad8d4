// Keeping other users off the line, and leaving nothing behind.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "fixture.h"
#include "tests/support/wait_until.h"

namespace qxsim_test {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

// False if the socket has not appeared by the time wait_until gives up.
bool wait_for_socket(const std::string& path) {
  return qxtest::wait_until([&] { return fs::is_socket(path); });
}

// The socket is looked for without waiting, so a stop that returned early would fail here. The
// second stop finds no simulator and exits with 1.
TEST_F(Daemon, StopReturnsOnceTheSocketIsGone) {
  ASSERT_TRUE(start());
  EXPECT_EQ(run_qxsim({"stop", "--socket", socket_}), 0);
  EXPECT_FALSE(fs::exists(socket_));
  EXPECT_EQ(run_qxsim({"stop", "--socket", socket_}), 1);
}

class StopSignal : public Daemon, public ::testing::WithParamInterface<int> {};

// serve runs as a direct child, so its own exit status can be read. The signal waits for the
// socket, since one sent during startup could kill the process before it handles signals.
TEST_P(StopSignal, EndsServeAndRemovesItsSocket) {
  pid_t serving = spawn_qxsim({"serve", "--socket", socket_});
  ASSERT_TRUE(wait_for_socket(socket_));
  kill(serving, GetParam());
  EXPECT_EQ(wait_for(serving), 0);
  EXPECT_FALSE(fs::exists(socket_));
}

// sigabbrev_np leaves out the prefix (SIGINT gives "INT"), so it is put back for the test's name.
INSTANTIATE_TEST_SUITE_P(Signals, StopSignal, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) {
                           return std::string("SIG") + sigabbrev_np(info.param);
                         });

// The socket's own mode already keeps other users out; the peer check holds even when it does not.
TEST_F(Daemon, RefusesPeersOfOtherUsers) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  ASSERT_TRUE(start());
  // Both modes have to be opened up: 0711 lets another user pass through the folder and 0666 lets
  // them connect. Otherwise the kernel would refuse the connection before the simulator saw its
  // peer.
  ASSERT_EQ(chmod(folder_.c_str(), 0711), 0);
  ASSERT_EQ(chmod(socket_.c_str(), 0666), 0);
  pid_t child = fork();
  if (child == 0) {
    // The group goes first, because after setuid the process may no longer change it. The child
    // leaves by _exit so that it does not run the parent's cleanup, and codes 1 to 3 tell which
    // step failed.
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(2);
    Client other(socket_);
    if (!other.connected()) _exit(3);
    other.send(kHello);
    _exit(other.answer() == refused("this simulator serves its own user only") ? 0 : 1);
  }
  EXPECT_EQ(wait_for(child), 0);
  line_client();  // the refused peer took nothing
}

// Root could write to this folder in spite of its owner, so the refusal has to come from the
// simulator's own check.
TEST_F(Daemon, RefusesAFolderOfAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a folder away";
  std::string theirs = folder_ + "/theirs";
  ASSERT_EQ(mkdir(theirs.c_str(), 0700), 0);
  ASSERT_EQ(chown(theirs.c_str(), kNobody, kNobody), 0);
  EXPECT_EQ(run_qxsim({"serve", "--socket", theirs + "/line"}), 1);
  EXPECT_TRUE(fs::is_empty(theirs));
}

// The per-user socket's folder, under XDG_RUNTIME_DIR here.
class DefaultSocket : public Daemon {
 protected:
  // The base comes first because it provides folder_. QX_LINE is cleared so that it cannot steer
  // the commands to another socket.
  void SetUp() override {
    Daemon::SetUp();
    runtime_ = folder_ + "/runtime";
    ASSERT_EQ(mkdir(runtime_.c_str(), 0700), 0);
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    unsetenv("QX_LINE");
  }
  // stop has to run while XDG_RUNTIME_DIR is still set, as that is how it finds the simulator. Its
  // result is ignored: a test whose start was refused has nothing to stop.
  void TearDown() override {
    run_qxsim({"stop"});
    unsetenv("XDG_RUNTIME_DIR");
    Daemon::TearDown();
  }
  std::string runtime_;
};

// The folder already exists with 0755, so start has to tighten it to 0700 and not merely create it
// that way.
TEST_F(DefaultSocket, FolderIsMadeOnlyTheUsers) {
  std::string folder = runtime_ + "/qxsim";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  ASSERT_EQ(run_qxsim({"start"}), 0);
  EXPECT_TRUE(fs::is_socket(folder + "/line"));
  EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
}

// The link leads to a folder the user owns, so only its being a link can be the reason to refuse.
// A socket made through it would appear in folder_.
TEST_F(DefaultSocket, FolderThatIsALinkIsRefused) {
  fs::create_directory_symlink(folder_, runtime_ + "/qxsim");
  EXPECT_EQ(run_qxsim({"start"}), 1);
  EXPECT_FALSE(fs::exists(folder_ + "/line"));
}

}  // namespace
}  // namespace qxsim_test
