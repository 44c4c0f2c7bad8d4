/*
 * Runs the simulated device from a single ppoll loop. serve opens the optional kernel port, the
 * listening socket and a signalfd, then hands them to a Server, whose run alternates between
 * sending device output that has come due and handling the descriptors that are ready. A client
 * first sends one request line: it either takes the line and exchanges device bytes from then on,
 * or gets one answer and is let go. The line has one holder at a time, the kernel port or a
 * client, and device output goes to that holder alone.
 */
#include "qxsim/server.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <list>
#include <optional>

#include "qxsim/control.h"
#include "qxsim/listener.h"
#include "qxsim/userio_port.h"
#include "wire/contract.h"
#include "wire/paths.h"
#include "wire/socket.h"
#include "wire/unique_fd.h"

namespace qxsim {

namespace {

using wire::UniqueFd;

// A request line longer than this is no request.
constexpr std::size_t kMaxRequest = 64 * 1024;
// A line client that lets this much of the QX's output pile up unread is gone in all but name.
constexpr std::size_t kMaxBacklog = 1024 * 1024;

class Server {
 public:
  // Owns the listener but only borrows the signal descriptor and the port, so both must outlive
  // the Server.
  Server(Options options, std::unique_ptr<Listener> listener, int signals, UserioPort* port)
      : device_(std::move(options)),
        listener_(std::move(listener)),
        signals_(signals),
        port_(port) {}

  void run();

 private:
  // Each client starts as request and changes at most once, to line or to answered; the kind
  // decides what its further input means.
  enum class Kind { request, line, answered };
  struct Client {
    UniqueFd fd;
    Kind kind = Kind::request;
    // Bytes received but not yet consumed; they may end in the middle of a request or a frame.
    std::string in;
    std::string out;
  };
  using Clients = std::list<Client>;

  // Device time counts from the Server's construction, on a clock that does not jump when the wall
  // clock is set.
  Micros now() const {
    return std::chrono::duration_cast<Micros>(std::chrono::steady_clock::now() - start_);
  }
  void deliver_due();
  void read_port();
  void accept_clients();
  // False when the client is to be dropped.
  bool read_from(Client& client);
  bool take_request(Client& client);
  bool take_frames(Client& client);
  bool flush(Client& client);
  void drop(Clients::iterator client);

  Device device_;
  std::unique_ptr<Listener> listener_;
  int signals_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  Clients clients_;
  Client* line_ = nullptr;  // the client that holds the line
  UserioPort* port_;        // the kernel port that holds it for good, if any
  std::vector<uint8_t> from_port_;
  bool stopping_ = false;
};

void Server::run() {
  std::vector<pollfd> fds;
  while (!stopping_) {
    // Comes before the descriptor list is built because it can drop a client or leave output
    // waiting, and both change that list.
    deliver_due();
    fds.clear();
    fds.push_back({listener_->fd(), POLLIN, 0});
    fds.push_back({signals_, POLLIN, 0});
    if (port_ != nullptr) fds.push_back({port_->fd(), POLLIN, 0});
    const std::size_t first_client = fds.size();
    for (const auto& client : clients_)
      fds.push_back(
          {client.fd.get(), static_cast<short>(POLLIN | (client.out.empty() ? 0 : POLLOUT)), 0});

    std::optional<Micros> due = device_.next_due();
    timespec wait{};
    // A deadline already past becomes a zero wait, since ppoll rejects a negative one. With
    // 1,250,000 microseconds left the wait is 1 s and 250,000,000 ns; with nothing due, ppoll
    // waits for a descriptor alone.
    if (due) {
      auto left = std::max(Micros{0}, *due - now());
      wait.tv_sec = static_cast<time_t>(left.count() / 1'000'000);
      wait.tv_nsec = static_cast<long>(left.count() % 1'000'000 * 1000);
    }
    if (ppoll(fds.data(), fds.size(), due ? &wait : nullptr, nullptr) < 0) {
      if (errno == EINTR) continue;
      std::fprintf(stderr, "qxsim: poll: %s\n", std::strerror(errno));
      return;
    }
    if (fds[1].revents != 0) {
      signalfd_siginfo caught;
      if (read(signals_, &caught, sizeof caught) > 0) stopping_ = true;
    }
    if (port_ != nullptr && fds[2].revents != 0) read_port();
    // Clients in the list are in the order of fds[first_client...]; new ones are appended after
    // this pass.
    auto client = clients_.begin();
    for (std::size_t i = first_client; i < fds.size(); ++i) {
      // Taken before the client can be dropped, because erasing a list element invalidates its
      // iterator.
      auto next = std::next(client);
      short events = fds[i].revents;
      bool keep = true;
      // Hang-ups and errors also go through read_from, where recv tells whether the connection is
      // over.
      if (events & (POLLIN | POLLHUP | POLLERR)) keep = read_from(*client);
      if (keep && (events & POLLOUT)) keep = flush(*client);
      // Answered clients are let go, but the one that asked to stop only once the socket is gone.
      if (!keep || (client->kind == Kind::answered && client->out.empty() && !stopping_))
        drop(client);
      client = next;
    }
    if (fds[0].revents & POLLIN) accept_clients();
  }
  // The answer to stop goes out before the socket disappears; the connection closes after, so
  // that qxsim stop returns once the simulator is gone.
  for (auto& client : clients_) flush(client);
  listener_.reset();
}

void Server::deliver_due() {
  std::vector<uint8_t> bytes = device_.take_due(now());
  if (port_ != nullptr) {
    if (!bytes.empty() && !port_->send(bytes)) {
      std::fprintf(stderr, "qxsim: the port %s took no more: %s\n", port_->port().c_str(),
                   std::strerror(errno));
      stopping_ = true;
    }
    return;
  }
  // With no program on the line, what the QX sends to the computer is lost, as on a real cable.
  if (bytes.empty() || line_ == nullptr) return;
  line_->out.append(bytes.begin(), bytes.end());
  // drop needs an iterator and line_ is a plain pointer, hence the search for the matching
  // element.
  for (auto it = clients_.begin(); it != clients_.end(); ++it) {
    if (&*it != line_) continue;
    if (!flush(*it)) drop(it);
    return;
  }
}

void Server::read_port() {
  from_port_.clear();
  bool ok = port_->receive(from_port_);
  // Bytes that came in before a failed read still reach the device.
  for (uint8_t byte : from_port_) device_.receive(byte, now());
  if (!ok) {
    std::fprintf(stderr, "qxsim: reading the port %s: %s\n", port_->port().c_str(),
                 std::strerror(errno));
    stopping_ = true;
  }
}

void Server::accept_clients() {
  // Ends at the first accept4 that yields no descriptor, so the listening socket has to be
  // non-blocking, or the loop would stall here once the queue is empty.
  for (;;) {
    UniqueFd fd(accept4(listener_->fd(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!fd) return;
    if (!wire::peer_allowed(fd.get())) {
      std::string refusal = wire::error_answer("this simulator serves its own user only");
      (void)!send(fd.get(), refusal.data(), refusal.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      continue;
    }
    clients_.emplace_back().fd = std::move(fd);
  }
}

bool Server::read_from(Client& client) {
  char buffer[4096];
  for (;;) {
    ssize_t n = recv(client.fd.get(), buffer, sizeof buffer, MSG_DONTWAIT);
    // The end of the client's stream drops it along with any unsent output, so a client that
    // closes its sending side early gets only what flush could send at once.
    if (n == 0) return false;
    if (n < 0) return errno == EAGAIN || errno == EINTR;
    if (client.kind == Kind::answered) continue;  // nothing more is asked of it
    client.in.append(buffer, static_cast<std::size_t>(n));
    // The order of these two checks matters: a request that wins the line changes the kind, and
    // frames that arrived in the same read right behind it are then taken from the rest of
    // client.in.
    if (client.kind == Kind::request && !take_request(client)) return false;
    if (client.kind == Kind::line && !take_frames(client)) return false;
  }
}

bool Server::take_request(Client& client) {
  auto end = client.in.find('\n');
  // Without a newline the request is still incomplete and may grow to the limit: 16 full reads of
  // 4096 bytes make 65536 and are kept, one byte more drops the client.
  if (end == std::string::npos) return client.in.size() <= kMaxRequest;
  auto request = wire::parse_request(std::string_view(client.in).substr(0, end));
  client.in.erase(0, end + 1);
  if (!request) return false;

  if (request->line) {
    if (line_ != nullptr || port_ != nullptr) {
      client.out = wire::error_answer(wire::kBusy);
      client.kind = Kind::answered;
    } else {
      client.out = wire::line_held_answer();
      client.kind = Kind::line;
      // The address stays good while other clients come and go, because list elements do not move;
      // drop clears it when this one goes.
      line_ = &client;
    }
    return flush(client);
  }

  auto parsed = control::parse(request->command, request->args);
  client.kind = Kind::answered;
  if (auto* why = std::get_if<std::string>(&parsed)) {
    client.out = wire::error_answer(*why);
  } else {
    const auto& command = std::get<control::Command>(parsed);
    control::Outcome outcome = control::execute(device_, command, now());
    client.out =
        outcome.ok ? wire::output_answer(outcome.output) : wire::error_answer(outcome.error);
    if (std::holds_alternative<control::Stop>(command)) stopping_ = true;
  }
  return flush(client);
}

// Bytes from the computer's side enter the device one at a time, each with its own time; a frame
// of another kind goes to the keyboard side whole. A false result makes read_from drop the client.
bool Server::take_frames(Client& client) {
  return wire::take_frames(client.in, [this](char kind, std::span<const uint8_t> bytes) {
    if (kind == wire::kFramePc) {
      for (uint8_t byte : bytes) device_.receive(byte, now());
    } else {
      device_.keyboard_send(bytes, now());
    }
  });
}

// True does not mean everything was sent: when the socket is full the rest stays in out, and run
// asks for POLLOUT to continue. False means a send error or a backlog above kMaxBacklog.
bool Server::flush(Client& client) {
  while (!client.out.empty()) {
    ssize_t n =
        send(client.fd.get(), client.out.data(), client.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno == EAGAIN && client.out.size() <= kMaxBacklog;
    }
    client.out.erase(0, static_cast<std::size_t>(n));
  }
  return true;
}

void Server::drop(Clients::iterator client) {
  // Frees the line for the next client that asks and keeps line_ from pointing at an erased
  // element.
  if (line_ == &*client) line_ = nullptr;
  clients_.erase(client);
}

// SIGINT, SIGTERM and SIGHUP end the simulator through the poll loop, so that it cleans up.
UniqueFd stop_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  // The signals must be blocked for the signalfd to receive them; unblocked, their default action
  // would end the process on the spot.
  sigprocmask(SIG_BLOCK, &signals, nullptr);
  return UniqueFd(signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK));
}

// Each byte gets a leading space, so {0xED, 0x02} gives " ED 02" and the caller's format needs no
// space before it.
std::string hex(const std::vector<uint8_t>& bytes) {
  std::string text;
  for (uint8_t byte : bytes) {
    char cell[4];
    std::snprintf(cell, sizeof cell, " %02X", byte);
    text += cell;
  }
  return text;
}

}  // namespace

int serve(const ServeOptions& options, const std::function<void()>& ready) {
  std::string why;
  std::unique_ptr<UserioPort> port;
  std::string socket = options.socket;
  if (options.userio) {
    port = UserioPort::open(options.translated, why);
    if (!port) {
      std::fprintf(stderr, "qxsim: %s\n", why.c_str());
      return 1;
    }
    // The port has to be open by now, as the default socket path is derived from its node.
    if (socket.empty()) socket = wire::node_socket_path(port->node());
  }
  auto listener = Listener::open(socket, why);
  if (!listener) {
    std::fprintf(stderr, "qxsim: %s\n", why.c_str());
    return 1;
  }
  UniqueFd signals = stop_signals();
  if (!signals) {
    std::fprintf(stderr, "qxsim: signalfd: %s\n", std::strerror(errno));
    return 1;
  }
  // The sends to clients pass MSG_NOSIGNAL already; this covers other writes, such as one to a
  // standard output or error whose reader has gone.
  signal(SIGPIPE, SIG_IGN);
  if (port) {
    std::printf("%s\n", port->node().c_str());
    // Standard output is buffered when it is a pipe, so without the flush a program waiting for
    // the node's name would not see it yet.
    std::fflush(stdout);
  }
  if (options.announce && port) {
    std::fprintf(stderr,
                 "qxsim: a %d-input QX, firmware %s, behind %s (a userio port of type %s) on %s;"
                 " commands on %s (Ctrl-C or qxsim stop ends it)\n",
                 options.device.model, options.device.firmware.c_str(), port->port().c_str(),
                 port->translated() ? "06, translating" : "01", port->node().c_str(),
                 socket.c_str());
    if (!port->dropped().empty())
      std::fprintf(stderr, "qxsim: dropped%s, the kernel keyboard driver's probe of the port\n",
                   hex(port->dropped()).c_str());
  } else if (options.announce) {
    std::fprintf(stderr,
                 "qxsim: a %d-input QX, firmware %s, on %s (Ctrl-C or qxsim stop ends it)\n",
                 options.device.model, options.device.firmware.c_str(), socket.c_str());
  }
  ready();
  Server(options.device, std::move(listener), signals.get(), port.get()).run();
  return 0;
}

}  // namespace qxsim
