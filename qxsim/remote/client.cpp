#include "qxsim/remote/client.h"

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

wire::UniqueFd connect_simulator(const std::string& socket_path, std::string& why) {
  int error = 0;
  wire::UniqueFd fd = wire::connect_socket(socket_path, error, why);
  if (fd) return fd;
  if (error == ENOENT || error == ECONNREFUSED)
    why = "no simulator is listening on " + socket_path + " (qxsim start runs one)";
  else if (error != ENAMETOOLONG)
    why = "cannot reach the simulator on " + socket_path + ": " + why;
  return fd;
}

namespace {

// Sends the command on `fd` and reads up to the end of the answer's first line, which it returns;
// `text` keeps what came, `read` how the reading stands. Nothing, with `why` set, when there is no
// answer.
std::optional<wire::Answer> first_answer(int fd, std::string_view command,
                                         const std::vector<std::string>& args,
                                         const std::string& socket_path, std::string& text,
                                         Read& read, std::string& why) {
  read = Read::more;
  if (wire::send_all(fd, wire::command_request(command, args))) {
    while (read == Read::more && text.find('\n') == std::string::npos)
      read = read_some(fd, text, kAnswerMs);
  }
  std::size_t end = text.find('\n');
  if (end == std::string::npos) {
    why = "the simulator on " + socket_path + " did not answer within " +
          std::to_string(kAnswerMs / 1000) + " s";
    return std::nullopt;
  }
  auto reply = wire::parse_answer(std::string_view(text).substr(0, end));
  if (!reply) why = "the simulator on " + socket_path + " answered garbage";
  return reply;
}

}  // namespace

std::optional<wire::Answer> ask(const std::string& socket_path, std::string_view command,
                                const std::vector<std::string>& args, std::string& why) {
  wire::UniqueFd fd = connect_simulator(socket_path, why);
  if (!fd) return std::nullopt;
  std::string text;
  Read read;
  return first_answer(fd.get(), command, args, socket_path, text, read, why);
}

int run_remote(const std::string& socket_path, std::string_view command,
               const std::vector<std::string>& args) {
  std::string why;
  wire::UniqueFd fd = connect_simulator(socket_path, why);
  if (!fd) return fail(why);
  std::string answer;
  Read read;
  auto reply = first_answer(fd.get(), command, args, socket_path, answer, read, why);
  if (!reply) return fail(why);
  std::size_t end = answer.find('\n');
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
