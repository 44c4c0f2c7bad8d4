#include "qxsim/client.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>

#include "wire/contract.h"
#include "wire/socket.h"

namespace qxsim {

namespace {

// The simulator answers at once; this only keeps a hung or overrun one from hanging its caller.
constexpr int kAnswerMs = 5000;

int fail(const std::string& why) {
  std::fprintf(stderr, "qxsim: %s\n", why.c_str());
  return 1;
}

enum class Read { more, closed, failed };

// Appends what has come, waiting up to `wait_ms` for it (-1: no limit).
Read read_some(int fd, std::string& text, int wait_ms) {
  for (;;) {
    pollfd readable{fd, POLLIN, 0};
    int ready = poll(&readable, 1, wait_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return Read::failed;
    char buffer[65536];
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Read::failed;
    if (n == 0) return Read::closed;
    text.append(buffer, static_cast<std::size_t>(n));
    return Read::more;
  }
}

void print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// A streamed answer (a trace): its text, printed as it comes, until the simulator closes the
// connection. While following, the wait for more has no limit.
int stream(int fd, std::string text, bool follow, const std::string& socket_path) {
  for (;;) {
    print(text);
    if (follow) std::fflush(stdout);
    text.clear();
    Read read = read_some(fd, text, follow ? -1 : kAnswerMs);
    if (read == Read::closed) return 0;
    if (read == Read::failed)
      return fail("the simulator on " + socket_path + " sent nothing more for " +
                  std::to_string(kAnswerMs / 1000) + " s");
  }
}

}  // namespace

int run_remote(const std::string& socket_path, std::string_view command,
               const std::vector<std::string>& args) {
  int error = 0;
  std::string why;
  wire::UniqueFd fd = wire::connect_socket(socket_path, error, why);
  if (!fd) {
    if (error == ENOENT || error == ECONNREFUSED)
      return fail("no simulator is listening on " + socket_path + " (qxsim start runs one)");
    if (error == ENAMETOOLONG) return fail(why);
    return fail("cannot reach the simulator on " + socket_path + ": " + why);
  }

  std::string answer;
  Read read = Read::more;
  if (wire::send_all(fd.get(), wire::command_request(command, args))) {
    while (read == Read::more && answer.find('\n') == std::string::npos)
      read = read_some(fd.get(), answer, kAnswerMs);
  }
  std::size_t end = answer.find('\n');
  if (end == std::string::npos)
    return fail("the simulator on " + socket_path + " did not answer within " +
                std::to_string(kAnswerMs / 1000) + " s");
  auto reply = wire::parse_answer(std::string_view(answer).substr(0, end));
  if (!reply) return fail("the simulator on " + socket_path + " answered garbage");
  if (!reply->ok) return fail(reply->error);
  if (reply->stream) return stream(fd.get(), answer.substr(end + 1), reply->follow, socket_path);
  // The simulator closes the connection after its answer (after it is gone, for stop).
  while (read == Read::more) read = read_some(fd.get(), answer, kAnswerMs);
  if (read == Read::failed)
    return fail("the simulator on " + socket_path + " did not finish its answer within " +
                std::to_string(kAnswerMs / 1000) + " s");
  print(reply->output);
  return 0;
}

}  // namespace qxsim
