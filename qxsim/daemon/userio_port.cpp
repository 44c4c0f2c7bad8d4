/*
 * Makes a serio port through /dev/userio, gets serio_raw bound to it, then carries bytes both ways
 * over the one descriptor. open() works in a fixed order: set the type, register, find the new
 * port in sysfs, bind the driver through drvctl, wait for the node. After that receive() drains
 * what the PC wrote and send() puts the QX's bytes on the port through command(). A step that
 * fails fills `why` and returns null, and the half-made port closes its descriptor on the way out.
 */
#include "qxsim/daemon/userio_port.h"

#include <fcntl.h>
#include <linux/userio.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "serio/sysfs.h"

namespace qxsim {

namespace {

using namespace std::chrono_literals;

constexpr uint8_t kPlainPort = 0x01;        // SERIO_8042
constexpr uint8_t kTranslatingPort = 0x06;  // SERIO_8042_XL
constexpr auto kPortWait = 3s;              // the kernel registers the port in its own time
constexpr auto kNodeWait = 3s;

template <typename Ready>
bool wait_for(std::chrono::milliseconds limit, Ready ready) {
  for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;
       std::this_thread::sleep_for(10ms))
    if (ready()) return true;
  // The last try catches a condition that came true during the final sleep, and makes even a limit
  // of zero test once.
  return ready();
}

std::vector<std::string> port_names(const serio::Sysfs& sysfs) {
  std::vector<std::string> names;
  for (const auto& port : sysfs.ports()) names.push_back(port.name);
  return names;
}

}  // namespace

std::unique_ptr<UserioPort> UserioPort::open(bool translated, std::string& why) {
  serio::Sysfs sysfs;
  if (!sysfs.has_driver("serio_raw")) {
    why = "serio_raw is not loaded (modprobe serio_raw, as root)";
    return nullptr;
  }
  wire::UniqueFd fd(::open("/dev/userio", O_RDWR | O_NONBLOCK | O_CLOEXEC));
  if (!fd) {
    why = std::string("cannot open /dev/userio: ") + std::strerror(errno) +
          (errno == ENOENT ? " (is the userio module loaded?)" : "");
    return nullptr;
  }
  std::unique_ptr<UserioPort> port(new UserioPort(std::move(fd), translated));
  std::string type = translated ? "06" : "01";
  // The names have to be taken before the port is registered: the new one is recognised as a port
  // that is not in this list and has the wanted type.
  auto before = port_names(sysfs);
  if (!port->command(USERIO_CMD_SET_PORT_TYPE, translated ? kTranslatingPort : kPlainPort) ||
      !port->command(USERIO_CMD_REGISTER, 0)) {
    why = std::string("userio refused the port: ") + std::strerror(errno);
    return nullptr;
  }
  bool found = wait_for(kPortWait, [&] {
    for (const auto& candidate : sysfs.ports())
      if (std::find(before.begin(), before.end(), candidate.name) == before.end() &&
          candidate.type == type) {
        port->port_ = candidate.name;
        return true;
      }
    return false;
  });
  if (!found) {
    why = "the kernel shows no new serio port of type " + type;
    return nullptr;
  }
  // The write returns once the kernel's keyboard driver, which takes a new port first, has given
  // up on it (it sends F2 and ED and hears nothing).
  {
    wire::UniqueFd control(
        ::open((sysfs.port_folder(port->port_) / "drvctl").c_str(), O_WRONLY | O_CLOEXEC));
    if (!control || write(control.get(), "serio_raw", 9) != 9) {
      why = "cannot bind serio_raw to " + port->port_ + ": " + std::strerror(errno);
      return nullptr;
    }
  }
  bool bound = wait_for(kNodeWait, [&] {
    port->node_ = sysfs.serio_raw_node_of(port->port_);
    return !port->node_.empty() && access(port->node_.c_str(), F_OK) == 0;
  });
  if (!bound) {
    auto now = sysfs.port(port->port_);
    why = "serio_raw did not take " + port->port_ +
          " (its driver: " + (now && !now->driver.empty() ? now->driver : "none") + ")";
    return nullptr;
  }
  // What the keyboard driver's probe wrote is not for the QX.
  port->receive(port->dropped_);
  return port;
}

bool UserioPort::command(uint8_t type, uint8_t data) {
  userio_cmd cmd{type, data};
  for (;;) {
    // A command is one two-byte struct that must go out whole, so a short write counts as a
    // failure and only an interrupted one is repeated.
    ssize_t n = write(fd_.get(), &cmd, sizeof cmd);
    if (n == static_cast<ssize_t>(sizeof cmd)) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

bool UserioPort::receive(std::vector<uint8_t>& out) {
  for (;;) {
    uint8_t buffer[64];
    ssize_t n = read(fd_.get(), buffer, sizeof buffer);
    if (n > 0) {
      out.insert(out.end(), buffer, buffer + n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // The descriptor does not block, so EAGAIN means the queue is drained and is the one good way
    // out. End of file or another error gives false, with the bytes read so far left in `out`.
    return n < 0 && errno == EAGAIN;
  }
}

bool UserioPort::send(std::span<const uint8_t> bytes) {
  for (uint8_t byte : bytes) {
    if (!translated_) {
      if (!command(USERIO_CMD_SEND_INTERRUPT, byte)) return false;
    } else if (auto code = translator_.feed(byte)) {
      // The translator can yield no code for a byte, and then nothing is written for it.
      if (!command(USERIO_CMD_SEND_INTERRUPT, *code)) return false;
    }
  }
  return true;
}

}  // namespace qxsim
