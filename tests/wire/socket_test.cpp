// The socket under the contract: address, connection, peer and whole messages.
#include "wire/socket.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/listening_socket.h"
#include "wire/limits.h"

namespace {

// A connected pair of stream sockets, so a test can hold both ends in one process. The check is an
// EXPECT because fatal gtest assertions cannot be used in a constructor.
struct Pair {
  Pair() {
    int ends[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    a.reset(ends[0]);
    b.reset(ends[1]);
  }
  wire::UniqueFd a, b;
};

TEST(Address, APathTooLongForTheSocketIsRefusedWithItsLimit) {
  sockaddr_un address;
  std::string why;
  EXPECT_TRUE(wire::fill_address("/tmp/x/line", address, why));
  EXPECT_STREQ(address.sun_path, "/tmp/x/line");

  // 5 + 200 = 205 bytes. On Linux sun_path holds 108, and the terminating NUL takes one, which
  // leaves the 107 in the message.
  std::string path = "/tmp/" + std::string(200, 'a');
  EXPECT_FALSE(wire::fill_address(path, address, why));
  EXPECT_EQ(why, "the socket path " + path + " is too long (at most 107 bytes)");

  int error = 0;
  EXPECT_FALSE(wire::connect_socket(path, error, why));
  EXPECT_EQ(error, ENAMETOOLONG);
}

// A listener that takes no connection: its queue of one is filled, and stays so.
TEST(Connect, AListenerThatTakesNoConnectionIsGivenUpWithinItsLimit) {
  // mkdtemp writes the folder's name over the X's, so this must be a writable array.
  char folder[] = "/tmp/wire-test-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string path = std::string(folder) + "/line";
  sockaddr_un address;
  std::string why;
  ASSERT_TRUE(wire::fill_address(path, address, why));
  wire::UniqueFd listener = qxtest::listening_socket(path, 0);
  ASSERT_TRUE(listener);
  std::vector<wire::UniqueFd> queued;
  // Four tries are more than the queue takes. The sockets are non-blocking, so a connect that
  // finds it full fails at once instead of hanging the test.
  for (int i = 0; i < 4; ++i) {
    wire::UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
      queued.push_back(std::move(fd));
  }
  // At least one connection got through, so the listener is reachable and the failure below comes
  // from its full queue.
  ASSERT_FALSE(queued.empty());

  int error = 0;
  // Shortens the wait from the standard 5 s; the last argument replaces a value already set.
  setenv(wire::kConnectLimit.variable, "50", 1);
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(wire::connect_socket(path, error, why));
  auto took = std::chrono::steady_clock::now() - start;
  unsetenv(wire::kConnectLimit.variable);
  EXPECT_EQ(error, EAGAIN);
  EXPECT_EQ(why, "it took no connection within 50 ms");
  // The lower bound shows that the call waited and did not fail at once. The upper one, 2.05 s,
  // leaves room for a busy machine yet stays under the standard 5 s, so an ignored variable would
  // fail here.
  EXPECT_GE(took, std::chrono::milliseconds(45));
  EXPECT_LT(took, std::chrono::milliseconds(50) + std::chrono::seconds(2));
  std::filesystem::remove_all(folder);
}

// The limits are the standard ones unless a test's variable shortens one.
TEST(TimeLimits, AVariableOnlyShortensALimit) {
  using std::chrono::milliseconds;
  // These four hold only while no limit variable is set in the environment, so they come before
  // the first setenv.
  EXPECT_EQ(wire::limit(wire::kConnectLimit), std::chrono::seconds(5));
  EXPECT_EQ(wire::limit(wire::kAnswerLimit), std::chrono::seconds(5));
  EXPECT_EQ(wire::limit(wire::kRequestLimit), std::chrono::seconds(10));
  EXPECT_EQ(wire::limit(wire::kStartingLimit), milliseconds(1500));
  struct Case {
    const char* set;
    milliseconds limit;
  };
  // Only "40" shortens the limit. "10001" is above the standard 10 s, and the empty, zero,
  // negative and suffixed values are not accepted, so all of these leave 10000 ms.
  for (const Case& c : {Case{"40", milliseconds(40)}, Case{"10000", milliseconds(10000)},
                        Case{"", milliseconds(10000)}, Case{"0", milliseconds(10000)},
                        Case{"-5", milliseconds(10000)}, Case{"40ms", milliseconds(10000)},
                        Case{"10001", milliseconds(10000)}}) {
    setenv(wire::kRequestLimit.variable, c.set, 1);
    EXPECT_EQ(wire::limit(wire::kRequestLimit), c.limit) << '"' << c.set << '"';
  }
  unsetenv(wire::kRequestLimit.variable);
  // Whole seconds are told in s; 1500 ms is not a whole number of them and stays in ms.
  EXPECT_EQ(wire::in_words(std::chrono::seconds(10)), "10 s");
  EXPECT_EQ(wire::in_words(milliseconds(40)), "40 ms");
  EXPECT_EQ(wire::in_words(milliseconds(1500)), "1500 ms");
}

// The pace is the true one unless a test's variable holds a whole number up to the most it may be.
TEST(TimeLimits, APaceIsTakenOnlyAsAWholeNumberInRange) {
  EXPECT_EQ(wire::pace(), 1);
  struct Case {
    const char* set;
    int pace;
  };
  // 1 and 100 are the ends of the range. Anything outside it, or not a whole number, gives 1.
  for (const Case& c : {Case{"10", 10}, Case{"100", 100}, Case{"1", 1}, Case{"", 1}, Case{"0", 1},
                        Case{"-10", 1}, Case{"101", 1}, Case{"2.5", 1}, Case{"ten", 1}}) {
    setenv(wire::kPaceVariable, c.set, 1);
    EXPECT_EQ(wire::pace(), c.pace) << '"' << c.set << '"';
  }
  unsetenv(wire::kPaceVariable);
}

TEST(Connect, NobodyListeningSaysSo) {
  char folder[] = "/tmp/wire-test-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  int error = 0;
  std::string why;
  // The folder is new and empty, so the path does not exist: hence ENOENT, not the refusal a
  // leftover socket file would give.
  EXPECT_FALSE(wire::connect_socket(std::string(folder) + "/line", error, why));
  EXPECT_EQ(error, ENOENT);
  std::filesystem::remove_all(folder);
}

TEST(Peer, TheUsersOwnProcessIsAllowed) {
  Pair pair;
  // A value that peer_allowed must overwrite, so the check below cannot pass on an untouched
  // variable.
  uid_t uid = 12345;
  EXPECT_TRUE(wire::peer_allowed(pair.a.get(), &uid));
  EXPECT_EQ(uid, geteuid());
  EXPECT_FALSE(wire::peer_allowed(-1));  // no peer to be had is no allowed peer
}

TEST(Messages, ALineIsReadUpToItsEndAndNoFurther) {
  Pair pair;
  // Both parts go in one send, so the byte after the newline is already waiting when read_line
  // runs, and a reader that took more than the line would swallow it.
  ASSERT_TRUE(wire::send_all(pair.a.get(), "{\"ok\": true}\n\xFA"));
  std::string line;
  EXPECT_TRUE(wire::read_line(pair.b.get(), line, 1000));
  EXPECT_EQ(line, "{\"ok\": true}");
  // The line's first byte behind the answer is still there for the line.
  char next = 0;
  EXPECT_EQ(read(pair.b.get(), &next, 1), 1);
  // Where char is signed, 0xFA reads as -6 and would not equal 250 without the cast.
  EXPECT_EQ(static_cast<uint8_t>(next), 0xFA);
}

TEST(Messages, NoLineInTimeOrTooLongIsNone) {
  Pair pair;
  std::string line;
  EXPECT_FALSE(wire::read_line(pair.b.get(), line, 10));
  // Twenty bytes without a newline exceed the cap of 16 given below.
  ASSERT_TRUE(wire::send_all(pair.a.get(), std::string(20, 'x')));
  EXPECT_FALSE(wire::read_line(pair.b.get(), line, 1000, 16));
}

TEST(Messages, SendingToAClosedPeerFailsWithoutASignal) {
  Pair pair;
  pair.b.reset();
  EXPECT_FALSE(wire::send_all(pair.a.get(), "x"));  // would raise SIGPIPE and end the test
  EXPECT_EQ(errno, EPIPE);
}

}  // namespace
