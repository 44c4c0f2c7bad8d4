// A qxsim started on a socket in a fresh private folder, and raw clients of its socket.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "wire/unique_fd.h"

namespace qxsim_test {

// Starts a program with these arguments, its standard error on /dev/null and its standard output
// too, or into a pipe whose reading end `output` gets.
pid_t spawn_program(const std::string& program, const std::vector<std::string>& args, int* output);
// Starts the built qxsim with these arguments, its standard output and error on /dev/null.
pid_t spawn_qxsim(const std::vector<std::string>& args);
// Waits for it to end: its exit code, or -1 when it did not exit.
int wait_for(pid_t pid);
// Runs it to the end.
int run_qxsim(const std::vector<std::string>& args);
// Runs it to the end: what it printed, or "exit status not 0".
std::string qxsim_output(const std::vector<std::string>& args);

// A connection to the simulator's socket, spoken to byte by byte.
class Client {
 public:
  explicit Client(const std::string& socket);
  bool connected() const { return static_cast<bool>(fd_); }
  void send(const std::string& bytes);
  // A frame of the held line: kind 'P' or 'K' and its bytes.
  void frame(char kind, const std::vector<uint8_t>& bytes);
  // One line of the answer, without its '\n'; empty when none came in time.
  std::string line();
  // That line as JSON; null when it is none.
  nlohmann::json answer();
  // Exactly `count` bytes, or fewer when no more came in time.
  std::vector<uint8_t> bytes(std::size_t count, int wait_ms = 2000);
  // True when the simulator closes the connection in time; `seen` gets what came before.
  bool closed(std::string* seen = nullptr);
  // True when nothing has come, not even its end: it is still open as things stand.
  bool open_now();

 private:
  wire::UniqueFd fd_;
};

// The simulator's answers.
nlohmann::json done(const std::string& output = "");
nlohmann::json refused(const std::string& error);
inline const nlohmann::json kLineHeld = {{"ok", true}};

class Daemon : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs qxsim serve on socket_ (with at most `nofile` descriptors, when not 0) and returns its
  // process once it listens; TearDown stops it.
  pid_t serve(int nofile = 0);
  // Starts qxsim on socket() with these options, its QX at this pace; true when it listens.
  bool start(const std::vector<std::string>& options = {}, int pace = 1);
  // A control command's answer.
  nlohmann::json control(const std::string& command, const std::vector<std::string>& args = {});
  // A client that holds the line.
  Client line_client();

  inline static const std::string kHello = "{\"line\": true}\n";

  std::string folder_;
  std::string socket_;
  pid_t served_ = -1;
};

}  // namespace qxsim_test
