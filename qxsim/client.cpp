#include "qxsim/client.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "qxsim/fd.h"

namespace qxsim {

namespace {

using nlohmann::json;

// The simulator answers at once; this only keeps a hung one from hanging its caller.
constexpr int kAnswerMs = 5000;

int fail(const std::string& why) {
  std::fprintf(stderr, "qxsim: %s\n", why.c_str());
  return 1;
}

bool send_all(int fd, const std::string& text) {
  std::size_t sent = 0;
  while (sent < text.size()) {
    ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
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
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socket_path.size() >= sizeof address.sun_path)
    return fail("the socket path " + socket_path + " is too long");
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);

  UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return fail(std::string("cannot make a socket: ") + std::strerror(errno));
  if (connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (errno == ENOENT || errno == ECONNREFUSED)
      return fail("no simulator is listening on " + socket_path + " (qxsim start runs one)");
    return fail("cannot reach the simulator on " + socket_path + ": " + std::strerror(errno));
  }

  json request{{"command", command}, {"args", args}};
  std::string answer;
  if (!send_all(fd.get(), request.dump(-1, ' ', false, json::error_handler_t::replace) + "\n") ||
      !read_all(fd.get(), answer))
    return fail("the simulator on " + socket_path + " did not answer");
  try {
    json reply = json::parse(answer.substr(0, answer.find('\n')));
    if (!reply.at("ok").get<bool>()) return fail(reply.at("error").get<std::string>());
    std::string output = reply.value("output", std::string());
    std::fwrite(output.data(), 1, output.size(), stdout);
    return 0;
  } catch (const json::exception&) {
    return fail("the simulator on " + socket_path + " answered garbage");
  }
}

}  // namespace qxsim
