// Chooses the line from QX_LINE:
//   unset or empty   the per-user simulator, started when none is listening;
//   a Unix socket    the simulator listening there;
//   a char device    a real QX through serio_raw, in the mode the kernel gives its port
//                    (QX_SERIO_TRANSLATED overrides it);
//   none             nothing on the line.
// A line that cannot be had (missing, not accessible, busy, or no line at all) is told in one line
// on standard error, with the line, the reason and what to do; the program then ends with 69
// before it sends anything.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "pc/console.h"
#include "pc/line.h"
#include "pc/serio_line.h"
#include "pc/socket_line.h"
#include "wire/limits.h"
#include "wire/paths.h"
#include "wire/standard_descriptors.h"

extern char** environ;

namespace pc {

namespace {

using namespace std::chrono_literals;

// How often a simulator that is starting is tried again, for wire::kStartingLimit.
constexpr auto kRetryPause = std::chrono::milliseconds(50);

const char* kWhatLines = "set QX_LINE to a qxsim socket, a /dev/serio_rawN node or none";

std::unique_ptr<Line> unavailable(const std::string& why) {
  notice(why);
  return nullptr;
}

// Told when the line stays busy: who holds it, and what to do.
std::unique_ptr<Line> busy(const std::string& path, const std::string& holder,
                           std::chrono::milliseconds waited) {
  std::string state =
      waited.count() > 0 ? "is still busy after " + wire::in_words(waited) : "is busy";
  return unavailable("the QX line " + path + " " + state + ": " + holder +
                     " holds it; wait until it ends, or start another simulator with: qxsim "
                     "start --socket PATH");
}

// The simulator listening on `path`, waited for briefly while it is starting.
std::unique_ptr<Line> simulator(const std::string& path,
                                std::chrono::milliseconds wait = line_wait()) {
  const auto give_up = std::chrono::steady_clock::now() + wire::limit(wire::kStartingLimit);
  for (;;) {
    SocketLine::Outcome outcome;
    std::string why;
    if (auto line = SocketLine::open(path, wait, outcome, why)) return line;
    if (outcome == SocketLine::Outcome::busy || outcome == SocketLine::Outcome::still_busy)
      return busy(path, why, outcome == SocketLine::Outcome::still_busy ? wait : 0ms);
    if (outcome != SocketLine::Outcome::nobody_listening)
      return unavailable("cannot use the QX simulator on " + path + ": " + why +
                         "; start one of your own with: qxsim start --socket PATH");
    const auto now = std::chrono::steady_clock::now();
    if (now >= give_up)
      return unavailable("no QX simulator is listening on " + path +
                         "; start one with: qxsim start --socket " + path);
    // A limit shorter than the pause is kept too.
    std::this_thread::sleep_for(std::min<std::chrono::nanoseconds>(kRetryPause, give_up - now));
  }
}

// Runs `qxsim start --socket PATH`, the qxsim installed beside this program.
bool start_simulator(const std::string& socket_path, std::string& why) {
  std::error_code error;
  auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  auto qxsim = (error ? std::filesystem::path() : self.parent_path()) / "qxsim";
  if (!std::filesystem::exists(qxsim)) {
    why = "no QX simulator is running on " + socket_path +
          " and there is no qxsim beside this program; set QX_LINE to a real QX's node or none";
    return false;
  }
  std::string program = qxsim.string();
  const char* argv[] = {program.c_str(), "start", "--socket", socket_path.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Its own report would mix with this program's output; its errors still reach standard error.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid;
  int spawned =
      posix_spawn(&pid, program.c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    why = "cannot run " + program + ": " + std::strerror(spawned);
    return false;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    why = "could not start the QX simulator on " + socket_path + " (qxsim start said why)";
    return false;
  }
  return true;
}

std::unique_ptr<Line> default_simulator() {
  std::string path = wire::default_socket_path();
  SocketLine::Outcome outcome;
  std::string why;
  const auto wait = line_wait();
  if (auto line = SocketLine::open(path, wait, outcome, why)) return line;
  if (outcome == SocketLine::Outcome::busy || outcome == SocketLine::Outcome::still_busy)
    return busy(path, why, outcome == SocketLine::Outcome::still_busy ? wait : 0ms);
  if (outcome == SocketLine::Outcome::nobody_listening) {
    if (!start_simulator(path, why)) return unavailable(why);
    notice("started a QX simulator on " + path + " (qxsim stop ends it)");
  }
  return simulator(path, wait);
}

std::unique_ptr<Line> serio_raw(const std::string& path) {
  std::string why, notice_text;
  auto line = SerioLine::open(path, serio::Sysfs(), std::getenv("QX_SERIO_TRANSLATED"), line_wait(),
                              why, notice_text);
  if (!line) return unavailable(why);
  notice(notice_text);
  return line;
}

const char* kind_of(mode_t mode) {
  if (S_ISREG(mode)) return "a regular file";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISBLK(mode)) return "a block device";
  return "no socket nor device";
}

}  // namespace

std::chrono::milliseconds line_wait() {
  constexpr std::chrono::seconds kDefault{10};
  const char* given = std::getenv("QX_WAIT");
  if (given == nullptr || *given == '\0') return kDefault;
  char* end = nullptr;
  errno = 0;
  double seconds = std::strtod(given, &end);
  // A day at most: longer is a typing error more likely than a wish.
  if (errno != 0 || *end != '\0' || !(seconds >= 0 && seconds <= 86400)) {
    notice(std::string("QX_WAIT=") + given + " is no number of seconds from 0 to 86400; waiting " +
           std::to_string(kDefault.count()) + " s");
    return kDefault;
  }
  return std::chrono::milliseconds(static_cast<long>(seconds * 1000));
}

std::unique_ptr<Line> connect_line() {
  // A closed standard descriptor would be the one the line's socket or node is given, and the
  // program's screen would then go onto the line.
  wire::open_standard_descriptors();
  const char* chosen = std::getenv("QX_LINE");
  std::string path = chosen == nullptr ? "" : chosen;
  if (path.empty()) return default_simulator();
  if (path == "none") return std::make_unique<NoLine>();

  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    int error = errno;
    if (error != ENOENT)
      return unavailable("cannot use the QX line " + path + ": " + std::strerror(error) +
                         "; check the path, or " + kWhatLines);
    // A node missing under /dev is mostly a port not yet bound to serio_raw, and a missing socket
    // a simulator not yet started (or starting): the messages of those two say what to do.
    return path.starts_with("/dev/") ? serio_raw(path) : simulator(path);
  }
  if (S_ISSOCK(info.st_mode)) return simulator(path);
  if (S_ISCHR(info.st_mode)) {
    // Reading a device that is no line (/dev/zero) would take its endless bytes for the QX's.
    if (!serio::Sysfs().is_serio_raw_device(info.st_rdev).value_or(true))
      return unavailable("the QX line " + path + " is a character device but no serio_raw node; " +
                         kWhatLines);
    return serio_raw(path);
  }
  return unavailable("the QX line " + path + " is " + kind_of(info.st_mode) + ", not a line; " +
                     kWhatLines);
}

}  // namespace pc
