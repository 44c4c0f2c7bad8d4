#include "qxsim/daemon/server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <list>
#include <memory>
#include <optional>
#include <string>

#include "qxsim/control/execute.h"
#include "qxsim/control/report.h"
#include "qxsim/control/stop_signals.h"
#include "qxsim/control/table.h"
#include "qxsim/control/trace_output.h"
#include "qxsim/control/view.h"
#include "qxsim/control/wording.h"
#include "qxsim/daemon/listener.h"
#include "qxsim/daemon/userio_port.h"
#include "wire/contract.h"
#include "wire/limits.h"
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
// A trace is written out in pieces of about this size as the reader takes them.
constexpr std::size_t kTraceChunk = 64 * 1024;
// Connections that hold no line: a client has wire::kRequestLimit to ask its one question, and
// this many may wait at once; the oldest that has asked nothing yet makes room for a newcomer.
constexpr std::size_t kMaxWaiting = 64;
// New connections taken in one pass, so that those already in get their turn.
constexpr int kAcceptsPerPass = 16;
// The loop looks at the clock at least this often. When it finds it slept much longer than it
// asked, it was not running (stopped by SIGSTOP, or starved): the time beyond is not the QX's, and
// bytes that waited meanwhile count as arriving when it could have taken them. Both are the QX's
// time: at a faster pace the loop wakes as often in the QX's time, so that a stop hides no more of
// the QX's time (an operand's time limit, say) than it does at the true pace.
constexpr Micros kHeartbeat = std::chrono::milliseconds(200);
constexpr Micros kOversleep = std::chrono::milliseconds(50);
// Out of descriptors with nobody to make room: the listener rests this long rather than spin.
constexpr Micros kListenerRest = std::chrono::milliseconds(100);
// Watchers get a view of the QX at most this often: as often as a person can follow a screen.
constexpr Micros kViewInterval = std::chrono::milliseconds(50);
// The lines of traffic a view carries: more than a screen shows.
constexpr std::size_t kViewTraceLines = 200;

class Server {
 public:
  Server(Options options, std::unique_ptr<Listener> listener, int signals, UserioPort* port)
      : device_(std::move(options)),
        listener_(std::move(listener)),
        signals_(signals),
        port_(port) {}

  // Serves until stopped: 0, or 1 when the poll or the kernel port failed (already said).
  int run();

 private:
  // queued: waits for the line, held by another.
  enum class Kind { request, line, queued, trace, watch, settling, answered };
  struct Client {
    UniqueFd fd;
    Kind kind = Kind::request;
    Micros since{0};  // when it connected
    std::string in;
    std::string out;
    std::size_t trace_line = 0;                   // for a trace: the next line to write
    bool follow = false;                          // for a trace: go on with the traffic as it comes
    std::unique_ptr<control::TraceOutput> trace;  // for a trace: its form
    std::string who;                              // for the line: "memview (pid 4242)"
  };
  using Clients = std::list<Client>;

  // The real time since the start, which the simulator's own limits and rhythm keep.
  Micros steady() const {
    return std::chrono::duration_cast<Micros>(std::chrono::steady_clock::now() - start_);
  }
  // The QX's time: the real time less the time the simulator could not run, at the QX's pace.
  Micros now() const {
    return std::chrono::duration_cast<Micros>((std::chrono::steady_clock::now() - start_ - lost_) *
                                              pace_);
  }
  // How long the next poll may sleep, in real time.
  Micros sleep_time() const;
  void deliver_due();
  void read_port();
  void answer_settled();
  void feed_traces();
  // Sends watchers the QX's view when it has changed and the last one is old enough.
  void publish();
  void accept_clients();
  bool make_room();
  void expire_waiting();
  // False when the client is to be dropped.
  bool read_from(Client& client);
  bool take_request(Client& client);
  bool take_frames(Client& client);
  bool flush(Client& client);
  void drop(Clients::iterator client);
  // Hands the line to `client`, telling it the QX's state when that is not normal operation.
  void hand_line_to(Client& client);

  Device device_;
  std::unique_ptr<Listener> listener_;
  int signals_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  int pace_ = wire::pace();
  Micros lost_{0};  // real time
  Micros last_awake_{0};
  Micros listener_rests_until_{0};
  std::chrono::milliseconds request_limit_ = wire::limit(wire::kRequestLimit);
  // Held open so that, out of descriptors, a connection can still be taken and told so.
  UniqueFd spare_{::open("/dev/null", O_RDONLY | O_CLOEXEC)};
  Clients clients_;
  Client* line_ = nullptr;    // the client that holds the line
  std::list<Client*> queue_;  // those waiting for it, in the order they asked
  UserioPort* port_;          // the kernel port that holds it for good, if any
  std::vector<uint8_t> from_port_;
  bool stopping_ = false;
  int status_ = 0;        // 1 once the kernel port failed
  bool changed_ = false;  // since watchers were last sent a view
  std::optional<Micros> last_view_;
};

// Answers a connection it lets go, if it can take the answer at once.
void refuse(int fd, const std::string& why) {
  std::string refusal = wire::error_answer(why);
  (void)!send(fd, refusal.data(), refusal.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

Micros Server::sleep_time() const {
  // One answered in full before the poll (a trace that ended with nothing more to send: an empty
  // one, or the last piece already taken) is let go straight after it, not at the next waking.
  if (std::ranges::any_of(
          clients_, [](const Client& c) { return c.kind == Kind::answered && c.out.empty(); }))
    return Micros{0};
  Micros sleep = kHeartbeat / pace_;
  // Rounded up, so that the loop does not wake just before what is due and spin to it.
  if (std::optional<Micros> due = device_.next_due())
    sleep = std::min(sleep, (*due - now() + Micros{pace_ - 1}) / pace_);
  const Micros at = steady();
  // A change waits for the next view a watcher may have.
  if (changed_ && last_view_ &&
      std::ranges::any_of(clients_, [](const Client& c) { return c.kind == Kind::watch; }))
    sleep = std::min(sleep, *last_view_ + kViewInterval - at);
  // A connection that has asked nothing is let go when its limit is up (it is over once passed),
  // and a resting listener is taken back when its rest is over, not at some later waking.
  for (const Client& client : clients_)
    if (client.kind == Kind::request)
      sleep = std::min(sleep, client.since + request_limit_ + Micros{1} - at);
  if (listener_rests_until_ > at) sleep = std::min(sleep, listener_rests_until_ - at);
  return std::max(Micros{0}, sleep);
}

int Server::run() {
  std::vector<pollfd> fds;
  while (!stopping_) {
    deliver_due();
    answer_settled();
    expire_waiting();
    feed_traces();
    publish();
    fds.clear();
    // A resting listener is left out (fd -1), so that a full backlog does not wake every pass.
    bool resting = steady() < listener_rests_until_;
    fds.push_back({resting ? -1 : listener_->fd(), POLLIN, 0});
    fds.push_back({signals_, POLLIN, 0});
    if (port_ != nullptr) fds.push_back({port_->fd(), POLLIN, 0});
    const std::size_t first_client = fds.size();
    for (const auto& client : clients_)
      fds.push_back(
          {client.fd.get(), static_cast<short>(POLLIN | (client.out.empty() ? 0 : POLLOUT)), 0});

    Micros asked = sleep_time();
    timespec wait{static_cast<time_t>(asked.count() / 1'000'000),
                  static_cast<long>(asked.count() % 1'000'000 * 1000)};
    int polled = ppoll(fds.data(), fds.size(), &wait, nullptr);
    // From one waking to the next, the loop should take what it asked to sleep and a moment for
    // its work; a stop can strike in either.
    Micros awake = steady();
    Micros overslept = awake - last_awake_ - asked;
    last_awake_ = awake;
    if (overslept > kOversleep / pace_) lost_ += overslept;
    if (polled < 0) {
      if (errno == EINTR) continue;
      return fail(std::string("poll: ") + std::strerror(errno));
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
      auto next = std::next(client);
      short events = fds[i].revents;
      bool keep = true;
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
  return status_;
}

void Server::deliver_due() {
  std::vector<uint8_t> bytes = device_.take_due(now());
  if (!bytes.empty()) changed_ = true;
  if (port_ != nullptr) {
    if (!bytes.empty() && !port_->send(bytes)) {
      status_ = fail("the port " + port_->port() + " took no more: " + std::strerror(errno));
      stopping_ = true;
    }
    return;
  }
  // With no program on the line, what the QX sends to the computer is lost, as on a real cable.
  if (bytes.empty() || line_ == nullptr) return;
  line_->out.append(bytes.begin(), bytes.end());
  for (auto it = clients_.begin(); it != clients_.end(); ++it) {
    if (&*it != line_) continue;
    if (!flush(*it)) drop(it);
    return;
  }
}

void Server::read_port() {
  from_port_.clear();
  bool ok = port_->receive(from_port_);
  if (!from_port_.empty()) changed_ = true;
  // A kernel port cannot be cut: under the hang-up fault the QX takes none of its bytes.
  for (uint8_t byte : from_port_) device_.receive(byte, now());
  if (!ok) {
    status_ = fail("reading the port " + port_->port() + ": " + std::strerror(errno));
    stopping_ = true;
  }
}

void Server::answer_settled() {
  if (device_.next_due()) return;
  for (auto& client : clients_) {
    if (client.kind != Kind::settling) continue;
    // Left for the loop to send, which then lets the client go at once: the client reads to the
    // end of the connection, and a connection flushed here would wait for the loop's next wake.
    client.out = wire::output_answer("");
    client.kind = Kind::answered;
  }
}

void Server::feed_traces() {
  for (auto& client : clients_) {
    if (client.kind != Kind::trace) continue;
    while (client.out.size() < kTraceChunk && client.trace_line < device_.trace().next()) {
      if (client.trace_line < device_.trace().oldest()) {
        client.out += client.trace->lost(device_.trace().oldest() - client.trace_line);
        client.trace_line = device_.trace().oldest();
      }
      auto lines =
          device_.trace()
              .from(client.trace_line)
              .first(std::min<std::size_t>(1000, device_.trace().next() - client.trace_line));
      client.out += client.trace->lines(lines);
      client.trace_line += lines.size();
    }
    if (!client.follow && client.trace_line == device_.trace().next()) {
      client.out += client.trace->end();
      client.kind = Kind::answered;
    }
  }
}

void Server::publish() {
  if (!changed_) return;
  Micros at = steady();
  if (last_view_ && at - *last_view_ < kViewInterval) return;
  std::string line;
  bool waiting = false;
  for (auto it = clients_.begin(); it != clients_.end();) {
    auto next = std::next(it);
    if (it->kind == Kind::watch) {
      // One that has not taken the last view yet gets a later one instead.
      if (!it->out.empty()) {
        waiting = true;
      } else {
        if (line.empty()) line = view_line(view_of(device_, kViewTraceLines));
        it->out = line;
        if (!flush(*it)) drop(it);
      }
    }
    it = next;
  }
  if (line.empty() && !waiting) return;  // nobody watches: nothing to send
  changed_ = waiting;
  last_view_ = at;
}

void Server::accept_clients() {
  for (int taken = 0; taken < kAcceptsPerPass; ++taken) {
    UniqueFd fd(accept4(listener_->fd(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!fd) {
      if (errno != EMFILE && errno != ENFILE && errno != ENOBUFS && errno != ENOMEM) return;
      // Out of descriptors: a waiting client that has asked nothing makes room, else the
      // newcomer is told and let go; failing both, the listener rests instead of spinning.
      if (make_room()) continue;
      spare_.reset();
      UniqueFd newcomer(accept4(listener_->fd(), nullptr, nullptr, SOCK_CLOEXEC));
      bool told = static_cast<bool>(newcomer);
      if (told) refuse(newcomer.get(), "the simulator has no descriptors left; try again");
      newcomer.reset();
      spare_.reset(::open("/dev/null", O_RDONLY | O_CLOEXEC));
      if (!told) listener_rests_until_ = steady() + kListenerRest;
      return;
    }
    if (!wire::peer_allowed(fd.get())) {
      refuse(fd.get(), "this simulator serves its own user only");
      continue;
    }
    std::size_t waiting = std::ranges::count(clients_, Kind::request, &Client::kind);
    if (waiting >= kMaxWaiting && !make_room()) {
      refuse(fd.get(), "too many connections are waiting; try again");
      continue;
    }
    Client& client = clients_.emplace_back();
    client.fd = std::move(fd);
    client.since = steady();
  }
}

// Lets go of the oldest connection that holds no line and has asked nothing yet.
bool Server::make_room() {
  auto oldest = std::ranges::find_if(
      clients_, [](const Client& c) { return c.kind == Kind::request && c.in.empty(); });
  if (oldest == clients_.end()) return false;
  refuse(oldest->fd.get(), "let go to make room for another connection: it asked nothing");
  drop(oldest);
  return true;
}

void Server::expire_waiting() {
  Micros at = steady();
  for (auto client = clients_.begin(); client != clients_.end();) {
    auto next = std::next(client);
    if (client->kind == Kind::request && at - client->since > request_limit_) {
      refuse(client->fd.get(), "no request came within " + wire::in_words(request_limit_));
      drop(client);
    }
    client = next;
  }
}

bool Server::read_from(Client& client) {
  char buffer[4096];
  for (;;) {
    ssize_t n = recv(client.fd.get(), buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0) return false;
    if (n < 0) return errno == EAGAIN || errno == EINTR;
    if (client.kind != Kind::request && client.kind != Kind::line) continue;  // asks no more
    client.in.append(buffer, static_cast<std::size_t>(n));
    if (client.kind == Kind::request && !take_request(client)) return false;
    if (client.kind == Kind::line && !take_frames(client)) return false;
  }
}

bool Server::take_request(Client& client) {
  auto end = client.in.find('\n');
  if (end == std::string::npos) return client.in.size() <= kMaxRequest;
  auto request = wire::parse_request(std::string_view(client.in).substr(0, end));
  client.in.erase(0, end + 1);
  if (!request) return false;

  if (request->line) {
    client.who = (request->program.empty() ? std::string("a program") : request->program) +
                 " (pid " + std::to_string(wire::peer_process(client.fd.get())) + ")";
    if (line_ == nullptr && port_ == nullptr) {
      hand_line_to(client);
    } else {
      std::string holder = port_ != nullptr ? "the kernel port " + port_->port() : line_->who;
      // A kernel port holds the line for good: there is no turn to wait for.
      if (request->wait && port_ == nullptr && queue_.size() < kMaxWaiting) {
        client.out = wire::line_queued_answer(holder);
        client.kind = Kind::queued;
        queue_.push_back(&client);
      } else {
        client.out = wire::busy_answer(holder);
        client.kind = Kind::answered;
      }
    }
    return flush(client);
  }

  if (request->watch) {
    client.out = wire::line_held_answer() + view_line(view_of(device_, kViewTraceLines));
    client.kind = Kind::watch;
    return flush(client);
  }

  auto parsed = control::parse(request->command, request->args);
  client.kind = Kind::answered;
  if (auto* why = std::get_if<std::string>(&parsed)) {
    client.out = wire::error_answer(*why);
  } else if (auto* trace = std::get_if<control::ShowTrace>(&std::get<control::Command>(parsed))) {
    // A trace of any size goes out as the reader takes it, after a first line that says so.
    client.out = wire::stream_answer(trace->follow);
    client.kind = Kind::trace;
    client.trace_line = device_.trace().start(trace->since_reset, trace->last);
    client.follow = trace->follow;
    client.trace = std::make_unique<control::TraceOutput>(*trace);
  } else {
    const auto& command = std::get<control::Command>(parsed);
    control::Outcome outcome = control::execute(device_, command, now());
    changed_ = true;
    client.out =
        outcome.ok ? wire::output_answer(outcome.output) : wire::error_answer(outcome.error);
    if (std::holds_alternative<control::Stop>(command)) stopping_ = true;
    // Its answer waits until the QX has nothing left to send.
    if (std::holds_alternative<control::Settle>(command)) {
      client.out.clear();
      client.kind = Kind::settling;
      answer_settled();
    }
  }
  return flush(client);
}

bool Server::take_frames(Client& client) {
  bool hung_up = false;
  bool known = wire::take_frames(client.in, [&](char kind, std::span<const uint8_t> bytes) {
    if (hung_up) return;
    changed_ = true;
    if (kind == wire::kFramePc) {
      for (uint8_t byte : bytes) {
        if (!device_.receive(byte, now())) {
          hung_up = true;  // the line is cut: the client is let go
          return;
        }
      }
    } else {
      device_.keyboard_send(bytes, now());
    }
  });
  return known && !hung_up;
}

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
  queue_.remove(&*client);
  if (line_ == &*client) {
    line_ = nullptr;
    device_.line_left();
    device_.set_line_user("");
  }
  clients_.erase(client);
  // The next in the queue gets the line; its answer goes out with the loop's next pass.
  if (line_ == nullptr && !queue_.empty()) {
    Client* next = queue_.front();
    queue_.pop_front();
    hand_line_to(*next);
  }
}

void Server::hand_line_to(Client& client) {
  Status status = device_.status();
  std::string left;
  if (!control::passes_key_codes(status.com_stat)) {
    left = "COM STAT " + hex_byte(status.com_stat) + " (" +
           control::com_stat_mode(status.com_stat) + ")";
    if (!status.com_stat_set_by.empty()) left += ", set by " + status.com_stat_set_by;
  }
  client.out += wire::line_held_answer(left);
  client.kind = Kind::line;
  line_ = &client;
  device_.set_line_user(client.who);
}

std::string hex(const std::vector<uint8_t>& bytes) {
  std::string text;
  for (uint8_t byte : bytes) text += " " + hex_byte(byte);
  return text;
}

}  // namespace

int serve(const ServeOptions& options, const std::function<void()>& ready) {
  // Blocked before anything is made, so that a stop signal from the moment the socket appears on
  // ends the simulator through its loop, which takes the socket and the port away again.
  UniqueFd signals = stop_signals({SIGINT, SIGTERM, SIGHUP});
  if (!signals) return fail(std::string("signalfd: ") + std::strerror(errno));
  std::string why;
  std::unique_ptr<UserioPort> port;
  std::string socket = options.socket;
  if (options.userio) {
    port = UserioPort::open(options.translated, why);
    if (!port) return fail(why);
    if (socket.empty()) socket = wire::node_socket_path(port->node());
  }
  auto listener = Listener::open(socket, why);
  if (!listener) return fail(why);
  signal(SIGPIPE, SIG_IGN);
  if (port) {
    std::printf("%s\n", port->node().c_str());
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
  return Server(options.device, std::move(listener), signals.get(), port.get()).run();
}

}  // namespace qxsim
