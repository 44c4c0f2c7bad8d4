#include "qxsim/remote/client.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>

#include "qxsim/control/report.h"
#include "wire/contract.h"
#include "wire/limits.h"
#include "wire/socket.h"

namespace qxsim {

namespace {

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

void print(const std::string& text, std::FILE* out) {
  std::fwrite(text.data(), 1, text.size(), out);
}

// How long each read of an answer may wait (wire/limits.h), in milliseconds and in words.
int answer_ms() { return static_cast<int>(wire::limit(wire::kAnswerLimit).count()); }
std::string answer_limit() { return wire::in_words(wire::limit(wire::kAnswerLimit)); }

// A streamed answer (a trace): its text, printed as it comes, until the simulator closes the
// connection. While following, the wait for more has no limit.
int stream(int fd, std::string text, bool follow, const std::string& socket_path, std::FILE* out) {
  for (;;) {
    print(text, out);
    if (follow) std::fflush(out);
    text.clear();
    Read read = read_some(fd, text, follow ? -1 : answer_ms());
    if (read == Read::closed) return 0;
    if (read == Read::failed)
      return fail("the simulator on " + socket_path + " sent nothing more for " + answer_limit());
  }
}

wire::UniqueFd connect_simulator(const std::string& socket_path, std::string& why) {
  int error = 0;
  wire::UniqueFd fd = wire::connect_socket(socket_path, error, why);
  // Another user's socket at this path would hear what is typed and answer what it likes: it is
  // told nothing.
  if (fd && !wire::peer_allowed(fd.get(), why)) {
    why = "refusing the simulator on " + socket_path + ": " + why +
          "; nothing was sent to it (start one of your own with: qxsim start --socket PATH)";
    return {};
  }
  if (fd) return fd;
  if (error == ENOENT || error == ECONNREFUSED)
    why = "no simulator is listening on " + socket_path + " (qxsim start runs one)";
  else if (error != ENAMETOOLONG)
    why = "cannot reach the simulator on " + socket_path + ": " + why;
  return fd;
}

}  // namespace

std::optional<Exchange> exchange(const std::string& socket_path, const std::string& request,
                                 std::string& why) {
  Exchange done{connect_simulator(socket_path, why), {}, {}};
  if (!done.fd) return std::nullopt;
  std::string& text = done.rest;
  if (wire::send_all(done.fd.get(), request)) {
    while (text.find('\n') == std::string::npos &&
           read_some(done.fd.get(), text, answer_ms()) == Read::more) {
    }
  }
  std::size_t end = text.find('\n');
  if (end == std::string::npos) {
    why = "the simulator on " + socket_path + " did not answer within " + answer_limit();
    return std::nullopt;
  }
  auto answer = wire::parse_answer(std::string_view(text).substr(0, end));
  if (!answer) {
    why = "the simulator on " + socket_path + " answered garbage";
    return std::nullopt;
  }
  done.answer = std::move(*answer);
  text.erase(0, end + 1);
  return done;
}

std::optional<wire::Answer> ask(const std::string& socket_path, std::string_view command,
                                const std::vector<std::string>& args, std::string& why) {
  auto done = exchange(socket_path, wire::command_request(command, args), why);
  if (!done) return std::nullopt;
  return std::move(done->answer);
}

int run_remote(const std::string& socket_path, std::string_view command,
               const std::vector<std::string>& args, std::FILE* out) {
  std::string why;
  auto done = exchange(socket_path, wire::command_request(command, args), why);
  if (!done) return fail(why);
  const wire::Answer& answer = done->answer;
  if (!answer.ok) return fail(answer.error);
  if (answer.stream)
    return stream(done->fd.get(), std::move(done->rest), answer.follow, socket_path, out);
  // The simulator closes the connection after its answer (after it is gone, for stop).
  Read read = Read::more;
  while (read == Read::more) read = read_some(done->fd.get(), done->rest, answer_ms());
  if (read == Read::failed)
    return fail("the simulator on " + socket_path + " did not finish its answer within " +
                answer_limit());
  print(answer.output, out);
  return 0;
}

}  // namespace qxsim
