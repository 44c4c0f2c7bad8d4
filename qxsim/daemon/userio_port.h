// A serio port made by the kernel's userio driver (/dev/userio), with serio_raw bound to it: the
// QX model sits behind it as behind the PC's keyboard port, and the programs reach it through
// serio_raw's node and the real driver.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ps2/ps2.h"
#include "wire/unique_fd.h"

namespace qxsim {

class UserioPort {
 public:
  // Registers a port of type 01 (an 8042 port in direct mode), or 06 with the controller's
  // translation of the QX's set-2 codes into set 1 when `translated`; binds serio_raw to it and
  // drops what the keyboard driver's probe wrote before. On failure `why` says what is wrong.
  static std::unique_ptr<UserioPort> open(bool translated, std::string& why);
  // Closing /dev/userio removes the port, and serio_raw's node with it.
  ~UserioPort() = default;

  int fd() const { return fd_.get(); }
  const std::string& node() const { return node_; }  // /dev/serio_rawN
  const std::string& port() const { return port_; }  // serioN
  bool translated() const { return translated_; }
  const std::vector<uint8_t>& dropped() const { return dropped_; }

  // Appends the bytes the PC wrote to the port since the last call. userio holds only 16 of them,
  // so the caller reads as soon as fd() is readable. False when the port failed.
  bool receive(std::vector<uint8_t>& out);
  // Puts the QX's bytes on the port towards the PC. False when the port failed.
  bool send(std::span<const uint8_t> bytes);

 private:
  UserioPort(wire::UniqueFd fd, bool translated) : fd_(std::move(fd)), translated_(translated) {}
  bool command(uint8_t type, uint8_t data);

  wire::UniqueFd fd_;
  bool translated_;
  std::string port_;
  std::string node_;
  std::vector<uint8_t> dropped_;
  ps2::Translator translator_;
};

}  // namespace qxsim
