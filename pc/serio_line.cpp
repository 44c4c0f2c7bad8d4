#include "pc/serio_line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "pc/console.h"
#include "wire/limits.h"

namespace pc {

namespace {

const char* mode_name(bool translated) { return translated ? "translated" : "direct"; }

}  // namespace

SerioMode serio_mode(const std::string& node, const std::optional<serio::Port>& port,
                     const char* override) {
  std::optional<bool> given = port ? serio::translates(*port) : std::nullopt;
  bool known = given.has_value();
  bool kernel = given.value_or(true);
  bool overridden = override != nullptr && *override != '\0';
  bool wanted = overridden && std::strcmp(override, "0") != 0;
  std::string where = "QX line " + node + (port ? " on " + serio::describe(*port) : "");
  std::string variable = overridden ? std::string("QX_SERIO_TRANSLATED=") + override : "";

  if (known && overridden && wanted != kernel)
    return {wanted, "warning: " + variable + " asks for " + mode_name(wanted) +
                        " mode, but the kernel has " + serio::describe(*port) + " in " +
                        mode_name(kernel) + " mode (id/type " + port->type + "); going by " +
                        variable};
  if (known)
    return {kernel, where + ", " + mode_name(kernel) + " mode (id/type " + port->type + ")"};
  if (overridden) return {wanted, where + ", " + mode_name(wanted) + " mode as " + variable};
  return {true, "the kernel does not say which mode the port of " + node +
                    " is in; taking translated mode (QX_SERIO_TRANSLATED=0 for direct)"};
}

std::string missing_node_advice(const serio::Sysfs& sysfs) {
  std::string list;
  for (const auto& [node, port] : sysfs.serio_raw_nodes())
    list += (list.empty() ? "" : ", ") + node + " on " + serio::describe(port);
  if (!list.empty())
    return "serio_raw's nodes are " + list + ": set QX_LINE to the one on the QX's port";
  for (const auto& port : sysfs.ports())
    list += (list.empty() ? "" : ", ") + serio::describe(port) + " driver " +
            (port.driver.empty() ? "none" : port.driver);
  std::string advice = "bind serio_raw to the keyboard port first (see the README)";
  return list.empty() ? advice : "serio_raw has no port; " + advice + "; the ports: " + list;
}

namespace {

// Takes the node's lock, waiting up to `wait` while another program holds it. The kernel queues
// no one for a lock that is tried, so the waits are short and the order is the kernel's.
bool take_turn(int fd, const std::string& path, std::chrono::milliseconds wait) {
  constexpr auto kPause = std::chrono::milliseconds(50);
  const auto give_up = std::chrono::steady_clock::now() + wait;
  bool told = false;
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return true;  // no locks here: nothing to share
    const auto now = std::chrono::steady_clock::now();
    if (now >= give_up) return false;
    if (!told) {
      pc::notice("the QX line " + path + " is busy: another program holds it; waiting up to " +
                 wire::in_words(wait) + " for it to end (QX_WAIT=SECONDS sets how long)");
      told = true;
    }
    std::this_thread::sleep_for(std::min<std::chrono::nanoseconds>(kPause, give_up - now));
  }
}

}  // namespace

std::unique_ptr<SerioLine> SerioLine::open(const std::string& path, const serio::Sysfs& sysfs,
                                           const char* override, std::chrono::milliseconds wait,
                                           std::string& why, std::string& notice) {
  int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    int error = errno;
    why = "cannot open " + path + ": " + std::strerror(error);
    if (error == EACCES || error == EPERM)
      why += "; give your user read and write access to it (see the README)";
    else if (error == ENOENT || error == ENXIO || error == ENODEV)
      why += "; " + missing_node_advice(sysfs);
    else if (error == EBUSY)
      why += "; another program has it open";
    return nullptr;
  }
  if (!take_turn(fd, path, wait)) {
    ::close(fd);
    why = "the QX line " + path +
          (wait.count() > 0 ? " is still busy after " + wire::in_words(wait)
                            : std::string(" is busy")) +
          ": another program holds it; wait until it ends";
    return nullptr;
  }
  // serio_raw keeps what came while no program had the node open for whoever opens it next: the
  // tail of the last program's exchange (the last byte of a key's release, read alone, passes for
  // a press), keys and input changes in between. None of it is this program's, so it is dropped,
  // as the simulator drops what it had for a program that left its socket. One read takes it all
  // (serio_raw queues 64 bytes); a loss is for the line's first read to tell.
  uint8_t before[256];
  (void)!::read(fd, before, sizeof before);
  SerioMode mode = serio_mode(path, sysfs.port_of_node(path), override);
  notice = mode.notice;
  return std::unique_ptr<SerioLine>(new SerioLine(fd, path, mode.translated));
}

// serio_raw hands each written byte to the port as one keyboard command byte.
void SerioLine::send(uint8_t byte) {
  while (fd_ >= 0) {
    ssize_t n = ::write(fd_, &byte, 1);
    if (n == 1) return;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd writable{fd_, POLLOUT, 0};
      poll(&writable, 1, 10);
      continue;
    }
    lost(n < 0 ? std::strerror(errno) : "it took nothing");
  }
}

}  // namespace pc
