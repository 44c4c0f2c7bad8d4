/*
 * Runs qxsim as a child process for a test, talks to its socket as a raw client and ends it
 * afterwards. Programs go through one spawn routine, and waiting for the returned process gives
 * its exit code. The test fixture makes a private folder, starts the simulator on a socket in it,
 * and either sends one JSON command per connection or keeps a connection that holds the line.
 * Reads from the socket give up after a bounded wait, so a silent simulator fails a test instead
 * of hanging it.
 */
#include "fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "tests/support/wait_until.h"
#include "wire/limits.h"
#include "wire/socket.h"

extern char** environ;

namespace qxsim_test {

namespace {

// Bounds one wait for input, not a whole answer: the readers below start it afresh for each read.
constexpr int kWaitMs = 2000;

// The end of the connection counts as readable too, so a caller must still look at what read
// returns.
bool readable(int fd, int wait_ms) {
  pollfd watch{fd, POLLIN, 0};
  return poll(&watch, 1, wait_ms) > 0;
}

}  // namespace

pid_t spawn_program(const std::string& program, const std::vector<std::string>& args, int* output) {
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of words, which must be complete by now: growing it later
  // could move them.
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  int pipe_fds[2] = {-1, -1};
  // Close-on-exec keeps both pipe ends out of the child; the copy that dup2 makes on standard
  // output does not inherit the flag and stays open.
  if (output != nullptr && pipe2(pipe_fds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (output != nullptr)
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // A test run as a background job of a script has SIGINT and SIGQUIT ignored, which the program
  // would inherit: the signals that end it are its own again.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t own;
  sigemptyset(&own);
  sigaddset(&own, SIGINT);
  sigaddset(&own, SIGQUIT);
  posix_spawnattr_setsigdefault(&attributes, &own);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid;
  int spawned = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (output != nullptr) {
    // The parent's copy of the writing end has to go, or a reader would never see the end of the
    // output.
    close(pipe_fds[1]);
    *output = pipe_fds[0];
  }
  return spawned == 0 ? pid : -1;
}

pid_t spawn_qxsim(const std::vector<std::string>& args) {
  return spawn_program(QXSIM_PATH, args, nullptr);
}

// A negative pid is turned away first, since waitpid(-1) would wait for any child. Death by a
// signal gives -1 as well.
int wait_for(pid_t pid) {
  int status = 0;
  if (pid < 0) return -1;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int run_qxsim(const std::vector<std::string>& args) { return wait_for(spawn_qxsim(args)); }

std::string qxsim_output(const std::vector<std::string>& args) {
  int output = -1;
  pid_t pid = spawn_program(QXSIM_PATH, args, &output);
  std::string text;
  char buffer[65536];
  // The pipe is read to its end before the process is waited for: a program with more output than
  // the pipe holds would otherwise block and never exit.
  for (ssize_t n; output >= 0 && (n = read(output, buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  if (output >= 0) close(output);
  return wait_for(pid) == 0 ? text : "exit status not 0";
}

nlohmann::json done(const std::string& output) { return {{"ok", true}, {"output", output}}; }

nlohmann::json refused(const std::string& error) { return {{"ok", false}, {"error", error}}; }

Client::Client(const std::string& socket_path) {
  int error = 0;
  std::string why;
  fd_ = wire::connect_socket(socket_path, error, why);
}

void Client::send(const std::string& bytes) {
  // MSG_NOSIGNAL makes a closed connection a failed assertion here instead of a SIGPIPE that ends
  // the test program.
  ASSERT_EQ(::send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(bytes.size()));
}

void Client::frame(char kind, const std::vector<uint8_t>& bytes) {
  // The braces build a string of two characters, the kind and the length. The length is a single
  // byte, so a frame takes at most 255 bytes: 1C F0 1C as 'K' goes out as 'K', 3, 1C, F0, 1C.
  std::string frame{kind, static_cast<char>(bytes.size())};
  frame.append(bytes.begin(), bytes.end());
  send(frame);
}

std::string Client::line() {
  std::string text;
  char c;
  // Reading byte by byte leaves whatever follows the '\n' in the socket for bytes() or closed() to
  // fetch.
  while (readable(fd_.get(), kWaitMs) && ::read(fd_.get(), &c, 1) == 1) {
    if (c == '\n') return text;
    text.push_back(c);
  }
  return {};
}

// With exceptions off, text that is not JSON gives a discarded value, for which is_object() is
// false.
nlohmann::json Client::answer() { return nlohmann::json::parse(line(), nullptr, false, true); }

std::vector<uint8_t> Client::bytes(std::size_t count, int wait_ms) {
  std::vector<uint8_t> got;
  uint8_t byte;
  while (got.size() < count && readable(fd_.get(), wait_ms) && ::read(fd_.get(), &byte, 1) == 1)
    got.push_back(byte);
  return got;
}

bool Client::closed(std::string* seen) {
  char buffer[4096];
  while (readable(fd_.get(), kWaitMs)) {
    ssize_t n = ::read(fd_.get(), buffer, sizeof buffer);
    if (n <= 0) return true;
    if (seen != nullptr) seen->append(buffer, static_cast<std::size_t>(n));
  }
  return false;
}

bool Client::open_now() { return !readable(fd_.get(), 0); }

void Daemon::SetUp() {
  // An array, not a pointer to a literal, because mkdtemp writes the chosen name over the X's.
  char folder[] = "/tmp/qxsim-daemon-test-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  folder_ = folder;
  socket_ = folder_ + "/line";
}

void Daemon::TearDown() {
  // A stopped process could not answer the stop command below, so it is woken first.
  if (served_ > 0) kill(served_, SIGCONT);  // a test may have left it stopped
  // Ended as qxsim stop ends it, without a program started for that: the connection closes once
  // the socket is gone.
  if (Client stop(socket_); stop.connected()) {
    stop.send(nlohmann::json{{"command", "stop"}, {"args", nlohmann::json::array()}}.dump() + "\n");
    stop.closed();
  }
  if (served_ > 0) wait_for(served_);
  std::filesystem::remove_all(folder_);
}

pid_t Daemon::serve(int nofile) {
  std::vector<std::string> args{"serve", "--socket", socket_};
  pid_t pid = nofile == 0 ? spawn_qxsim(args) : [&] {
    // prlimit sets the soft and the hard limit, then becomes qxsim by exec, so the pid returned is
    // that of the simulator itself.
    args.insert(args.begin(),
                {"--nofile=" + std::to_string(nofile) + ":" + std::to_string(nofile), QXSIM_PATH});
    return spawn_program("/usr/bin/prlimit", args, nullptr);
  }();
  // Recorded before the wait, so that TearDown can reap the process even if it never listens.
  served_ = pid;
  // The socket is there before it listens: it listens once a connection is taken.
  qxtest::wait_until([&] { return Client(socket_).connected(); });
  return pid;
}

bool Daemon::start(const std::vector<std::string>& options, int pace) {
  std::vector<std::string> args{"start", "--socket", socket_};
  args.insert(args.end(), options.begin(), options.end());
  // The child takes its environment from this process at the spawn, so the variable is set before
  // it and removed after it, lest a later start inherit the pace.
  if (pace != 1) setenv(wire::kPaceVariable, std::to_string(pace).c_str(), 1);
  bool started = run_qxsim(args) == 0;
  unsetenv(wire::kPaceVariable);
  return started;
}

nlohmann::json Daemon::control(const std::string& command, const std::vector<std::string>& args) {
  Client client(socket_);
  if (!client.connected()) return "not connected";
  client.send(nlohmann::json{{"command", command}, {"args", args}}.dump() + "\n");
  nlohmann::json answer = client.answer();
  // A streamed answer (a trace) is its text after the first line, until the connection closes.
  if (answer.is_object() && answer.value("stream", false)) {
    std::string text;
    if (!client.closed(&text)) return "stream not closed";
    answer = done(text);
  }
  return answer;
}

Client Daemon::line_client() {
  Client client(socket_);
  client.send(kHello);
  // The answer is read here so that what the caller reads next is line traffic.
  EXPECT_EQ(client.answer(), kLineHeld);
  return client;
}

}  // namespace qxsim_test
