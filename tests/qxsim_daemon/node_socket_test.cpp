// Which socket the qxsim commands use when QX_LINE names a serio_raw node: that of the simulator
// serving behind the node (qxsim serve --userio), if it is there.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "tests/support/listening_socket.h"
#include "wire/paths.h"
#include "wire/socket.h"

namespace {

namespace fs = std::filesystem;

class NodeSocket : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the name it made over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/qx-node-socket-XXXXXX";
    runtime_ = mkdtemp(folder);
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    fs::create_directory(runtime_ / "qxsim");
  }
  void TearDown() override {
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("QX_LINE");
    fs::remove_all(runtime_);
  }
  // The descriptor is kept in a member so that the socket goes on listening after this returns,
  // while the test looks it up.
  void listen_on(const fs::path& path) {
    listening_ = qxtest::listening_socket(path, 1);
    ASSERT_TRUE(listening_);
  }
  // QX_LINE stays set after the call; TearDown clears it for the next test.
  std::string for_line(const char* line) {
    setenv("QX_LINE", line, 1);
    return wire::socket_from_environment();
  }

  fs::path runtime_;
  wire::UniqueFd listening_;
};

TEST_F(NodeSocket, IsTheNodesOwnWhenASimulatorServesBehindIt) {
  EXPECT_EQ(wire::node_socket_path("/dev/serio_raw7"), (runtime_ / "qxsim/serio_raw7").string());
  listen_on(runtime_ / "qxsim/serio_raw7");
  EXPECT_EQ(for_line("/dev/serio_raw7"), (runtime_ / "qxsim/serio_raw7").string());
}

// A simulator does listen here, but behind serio_raw7. The line names serio_raw1, which has no
// socket of its own, so the answer falls back to the per-user path even though nothing listens
// there either.
TEST_F(NodeSocket, IsThePerUserOneForARealQx) {
  listen_on(runtime_ / "qxsim/serio_raw7");
  EXPECT_EQ(for_line("/dev/serio_raw1"), (runtime_ / "qxsim/line").string());
}

}  // namespace
