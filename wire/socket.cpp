/*
 * Connects to a Unix stream socket, asks the kernel whose process is at the other end, and moves
 * whole messages across. connect_socket hands back the descriptor without looking at the peer, so
 * asking peer_allowed is left to the caller. Failures come back as return values, with `why` in
 * words where the function takes one.
 */
#include "wire/socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "wire/limits.h"

namespace wire {

bool fill_address(const std::string& path, sockaddr_un& address, std::string& why) {
  address = {};
  address.sun_family = AF_UNIX;
  // The >= keeps a byte for the ending null, which the copy of size() + 1 bytes brings along.
  if (path.size() >= sizeof address.sun_path) {
    why = "the socket path " + path + " is too long (at most " +
          std::to_string(sizeof address.sun_path - 1) + " bytes)";
    return false;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

UniqueFd connect_socket(const std::string& path, int& error, std::string& why) {
  sockaddr_un address;
  if (!fill_address(path, address, why)) {
    error = ENAMETOOLONG;
    return {};
  }
  UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) {
    error = errno;
    why = std::string("cannot make a socket: ") + std::strerror(error);
    return {};
  }
  // A listener whose queue is full (a simulator out of descriptors, say) would keep connect
  // waiting; the send time-out bounds that wait.
  std::chrono::milliseconds wait = limit(kConnectLimit);
  // A limit of 1500 ms becomes 1 s and 500000 us.
  timeval bound{static_cast<time_t>(wait.count() / 1000),
                static_cast<suseconds_t>(wait.count() % 1000 * 1000)};
  setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound);
  if (connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    error = errno;
    why = error == EAGAIN ? "it took no connection within " + in_words(wait) : std::strerror(error);
    return {};
  }
  // Zero means no time-out; otherwise the bound meant for connecting would stay on for later sends
  // on this descriptor.
  timeval none{0, 0};
  setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &none, sizeof none);
  error = 0;
  return fd;
}

bool peer_allowed(int fd, uid_t* uid) {
  ucred peer{};
  socklen_t size = sizeof peer;
  // Without credentials the peer is refused, and `uid` stays as the caller left it.
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return false;
  if (uid != nullptr) *uid = peer.uid;
  return peer.uid == geteuid() || peer.uid == 0;
}

pid_t peer_process(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 ? peer.pid : 0;
}

bool peer_allowed(int fd, std::string& why) {
  uid_t peer = 0;
  if (peer_allowed(fd, &peer)) return true;
  why = "it is run by another user (uid " + std::to_string(peer) + "), not by you";
  return false;
}

bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        // No room: wait up to 100 ms for some, then send again whatever poll said, so that a peer
        // that has gone shows up as an error of send.
        pollfd writable{fd, POLLOUT, 0};
        poll(&writable, 1, 100);
        continue;
      }
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool read_line(int fd, std::string& line, int wait_ms, std::size_t max) {
  line.clear();
  while (line.size() < max) {
    pollfd readable{fd, POLLIN, 0};
    int ready = poll(&readable, 1, wait_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char c;
    ssize_t n = read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    // 0 is the end of the stream: a line cut off before its '\n' counts as none, though `line`
    // keeps the bytes read so far.
    if (n <= 0) return false;
    if (c == '\n') return true;
    line.push_back(c);
  }
  return false;
}

}  // namespace wire
