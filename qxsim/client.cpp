#include "qxsim/client.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>

#include "wire/contract.h"
#include "wire/socket.h"

namespace qxsim {

namespace {

// The simulator answers at once; this only keeps a hung one from hanging its caller.
constexpr int kAnswerMs = 5000;

int fail(const std::string& why) {
  std::fprintf(stderr, "qxsim: %s\n", why.c_str());
  return 1;
}

// Everything until the simulator closes the connection.
bool read_all(int fd, std::string& text) {
  for (;;) {
    pollfd readable{fd, POLLIN, 0};
    int ready = poll(&readable, 1, kAnswerMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char buffer[4096];
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    text.append(buffer, static_cast<std::size_t>(n));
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
  if (!wire::send_all(fd.get(), wire::command_request(command, args)) ||
      !read_all(fd.get(), answer))
    return fail("the simulator on " + socket_path + " did not answer");
  auto reply = wire::parse_answer(std::string_view(answer).substr(0, answer.find('\n')));
  if (!reply) return fail("the simulator on " + socket_path + " answered garbage");
  if (!reply->ok) return fail(reply->error);
  std::fwrite(reply->output.data(), 1, reply->output.size(), stdout);
  return 0;
}

}  // namespace qxsim
