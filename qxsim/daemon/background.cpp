#include "qxsim/daemon/background.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "qxsim/control/report.h"
#include "wire/socket.h"
#include "wire/unique_fd.h"

namespace qxsim {

namespace {

constexpr char kReady = 'R';

void to_null(int stream, int flags) {
  wire::UniqueFd null(open("/dev/null", flags | O_CLOEXEC));
  if (null) dup2(null.get(), stream);
}

// One of the user's own that listens already is what was asked for: it is left as it is, and
// start ends with 0. Another user's listener in its place is refused, and told nothing.
std::optional<int> already_listening(const ServeOptions& options) {
  int error = 0;
  std::string why;
  wire::UniqueFd fd = wire::connect_socket(options.socket, error, why);
  if (!fd) return std::nullopt;
  if (!wire::peer_allowed(fd.get(), why))
    return fail("refusing the socket " + options.socket + ": " + why +
                "; start a simulator of your own with --socket PATH");
  std::printf("qxsim: a simulator already listens on %s; it goes on\n", options.socket.c_str());
  return 0;
}

}  // namespace

int start_in_background(const ServeOptions& options) {
  if (auto ended = already_listening(options)) return *ended;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return fail(std::string("pipe: ") + std::strerror(errno));
  wire::UniqueFd reader(ends[0]);
  wire::UniqueFd writer(ends[1]);
  std::fflush(nullptr);
  pid_t child = fork();
  if (child < 0) return fail(std::string("fork: ") + std::strerror(errno));
  if (child == 0) {
    reader.reset();
    // Whatever else its caller left open (a pipe it reads to the end, say) is not the simulator's
    // to hold for the rest of its life.
    constexpr int kReadyFd = STDERR_FILENO + 1;
    if (writer.get() != kReadyFd) {
      dup2(writer.get(), kReadyFd);
      writer.reset(kReadyFd);
    }
    close_range(kReadyFd + 1, ~0U, 0);
    setsid();
    if (chdir("/") != 0) return 1;
    to_null(STDIN_FILENO, O_RDONLY);
    to_null(STDOUT_FILENO, O_WRONLY);
    // Until it listens, its errors reach whoever ran qxsim start; then nobody's terminal.
    ServeOptions quiet = options;
    quiet.announce = false;
    return serve(quiet, [&writer] {
      (void)!write(writer.get(), &kReady, 1);
      writer.reset();
      to_null(STDERR_FILENO, O_WRONLY);
    });
  }
  writer.reset();
  char answer = 0;
  ssize_t n;
  do {
    n = read(reader.get(), &answer, 1);
  } while (n < 0 && errno == EINTR);
  if (n == 1 && answer == kReady) {
    std::printf("qxsim: a %d-input QX, firmware %s, listens on %s (qxsim stop ends it)\n",
                options.device.model, options.device.firmware.c_str(), options.socket.c_str());
    return 0;
  }
  // It ended without listening, having told why.
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status))
    fail("the simulator died before it listened (signal " + std::to_string(WTERMSIG(status)) + ")");
  // Another start may have taken the socket meanwhile.
  return already_listening(options) ? 0 : 1;
}

}  // namespace qxsim
