// Chooses the line from QX_LINE:
//   unset or empty   the per-user simulator, started when none is listening;
//   a Unix socket    the simulator listening there;
//   a char device    a real QX through serio_raw, in the mode the kernel gives its port
//                    (QX_SERIO_TRANSLATED overrides it);
//   none             nothing on the line.
// Whatever goes wrong is told in one line on standard error, and the program then runs with nothing
// on the line: its own time-outs and messages tell the rest.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "pc/line.h"
#include "pc/serio_line.h"
#include "pc/socket_line.h"
#include "wire/paths.h"

extern char** environ;

namespace pc {

namespace {

std::unique_ptr<Line> nothing(const std::string& why) {
  std::fprintf(stderr, "qxio: %s; going on with nothing on the line\n", why.c_str());
  return std::make_unique<NoLine>();
}

std::unique_ptr<Line> simulator(const std::string& path, SocketLine::Outcome& outcome) {
  std::string why;
  auto line = SocketLine::open(path, outcome, why);
  if (line) return line;
  if (outcome == SocketLine::Outcome::busy)
    return nothing("the QX line " + path + " is busy: another program holds it");
  if (outcome == SocketLine::Outcome::nobody_listening) return nullptr;
  return nothing("cannot use the QX simulator on " + path + ": " + why);
}

// Runs `qxsim start --socket PATH`, the qxsim installed beside this program.
bool start_simulator(const std::string& socket_path, std::string& why) {
  std::error_code error;
  auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  auto qxsim = (error ? std::filesystem::path() : self.parent_path()) / "qxsim";
  if (!std::filesystem::exists(qxsim)) {
    why = "no QX simulator is running on " + socket_path +
          " and there is no qxsim beside this program";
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
    why = "could not start the QX simulator on " + socket_path;
    return false;
  }
  return true;
}

std::unique_ptr<Line> default_simulator() {
  std::string path = wire::default_socket_path();
  SocketLine::Outcome outcome;
  if (auto line = simulator(path, outcome)) return line;
  std::string why;
  if (!start_simulator(path, why)) return nothing(why);
  std::fprintf(stderr, "qxio: started a QX simulator on %s (qxsim stop ends it)\n", path.c_str());
  if (auto line = simulator(path, outcome)) return line;
  return nothing("the QX simulator started on " + path + " does not answer");
}

}  // namespace

std::unique_ptr<Line> connect_line() {
  const char* chosen = std::getenv("QX_LINE");
  std::string path = chosen == nullptr ? "" : chosen;
  if (path.empty()) return default_simulator();
  if (path == "none") return std::make_unique<NoLine>();

  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    int error = errno;
    // A node missing under /dev is mostly a port not yet bound to serio_raw, and a missing socket
    // a simulator not yet started: the messages of those two say what to do.
    if (error != ENOENT) return nothing("QX_LINE=" + path + ": " + std::strerror(error));
    info.st_mode = path.starts_with("/dev/") ? S_IFCHR : S_IFSOCK;
  }
  if (S_ISCHR(info.st_mode)) {
    std::string why, notice;
    auto line =
        SerioLine::open(path, SerioSysfs(), std::getenv("QX_SERIO_TRANSLATED"), why, notice);
    if (!line) return nothing(why);
    std::fprintf(stderr, "%s\n", notice.c_str());
    return line;
  }
  if (S_ISSOCK(info.st_mode)) {
    SocketLine::Outcome outcome;
    if (auto line = simulator(path, outcome)) return line;
    return nothing("no QX simulator is listening on " + path +
                   " (start one with: qxsim start --socket " + path + ")");
  }
  return nothing("QX_LINE=" + path + " is neither a socket nor a character device");
}

}  // namespace pc
