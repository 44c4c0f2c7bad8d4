#include "pc/socket_line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "qxsim/protocol.h"

namespace pc {

namespace {

// How long the simulator may take to answer the request for the line.
constexpr int kAnswerMs = 3000;

bool write_all(int fd, const void* data, std::size_t size) {
  auto bytes = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::send(fd, bytes, size, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd writable{fd, POLLOUT, 0};
        poll(&writable, 1, 100);
        continue;
      }
      return false;
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Reads the one-line answer to the request, byte by byte so that no line byte behind it is taken.
bool read_answer(int fd, std::string& answer) {
  while (answer.size() < 4096) {
    pollfd readable{fd, POLLIN, 0};
    if (poll(&readable, 1, kAnswerMs) <= 0) return false;
    char c;
    ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (c == '\n') return true;
    answer.push_back(c);
  }
  return false;
}

}  // namespace

std::unique_ptr<SocketLine> SocketLine::open(const std::string& path, Outcome& outcome,
                                             std::string& why) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    outcome = Outcome::failed;
    why = "the socket path is too long";
    return nullptr;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    outcome = Outcome::failed;
    why = std::strerror(errno);
    return nullptr;
  }
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    int error = errno;
    close(fd);
    outcome =
        (error == ENOENT || error == ECONNREFUSED) ? Outcome::nobody_listening : Outcome::failed;
    why = std::strerror(error);
    return nullptr;
  }
  // Whoever listens there hears the user's keys: only a simulator of this user's own (or root's)
  // may have the line, not one another user has put where the user's would be.
  ucred peer{};
  socklen_t size = sizeof peer;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
      (peer.uid != geteuid() && peer.uid != 0)) {
    close(fd);
    outcome = Outcome::failed;
    why = "it is run by another user (uid " + std::to_string(peer.uid) + "), not by you";
    return nullptr;
  }
  std::string request = nlohmann::json{{"line", true}}.dump() + "\n";
  std::string answer;
  if (!write_all(fd, request.data(), request.size()) || !read_answer(fd, answer)) {
    close(fd);
    outcome = Outcome::failed;
    why = "the simulator did not answer";
    return nullptr;
  }
  auto reply = nlohmann::json::parse(answer, nullptr, false);
  if (!reply.is_object() || !reply.value("ok", false)) {
    close(fd);
    std::string error =
        reply.is_object() ? reply.value("error", std::string("refused")) : "garbled answer";
    outcome = error == qxsim::kBusy ? Outcome::busy : Outcome::failed;
    why = error;
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  outcome = Outcome::connected;
  return std::unique_ptr<SocketLine>(new SocketLine(fd, path));
}

void SocketLine::send(uint8_t byte) {
  write_frame(qxsim::kFramePc, std::span<const uint8_t>(&byte, 1));
}

bool SocketLine::press(std::span<const uint8_t> set2) {
  if (fd_ < 0) return false;
  for (std::size_t at = 0; at < set2.size(); at += 255)
    write_frame(qxsim::kFrameKey, set2.subspan(at, std::min<std::size_t>(255, set2.size() - at)));
  return true;
}

void SocketLine::write_frame(char kind, std::span<const uint8_t> bytes) {
  if (fd_ < 0) return;
  std::vector<uint8_t> frame{static_cast<uint8_t>(kind), static_cast<uint8_t>(bytes.size())};
  frame.insert(frame.end(), bytes.begin(), bytes.end());
  if (!write_all(fd_, frame.data(), frame.size())) lost(std::strerror(errno));
}

}  // namespace pc
