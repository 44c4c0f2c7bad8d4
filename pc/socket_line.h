// The line to a QX simulator on a Unix socket (see qxsim/protocol.h).
#pragma once

#include <memory>
#include <string>

#include "pc/line.h"

namespace pc {

class SocketLine final : public Line {
 public:
  enum class Outcome { connected, nobody_listening, busy, failed };

  // Connects and asks for the line. On anything but `connected`, `why` says what happened.
  static std::unique_ptr<SocketLine> open(const std::string& path, Outcome& outcome,
                                          std::string& why);
  ~SocketLine() override;

  void send(uint8_t byte) override;
  void receive(std::vector<uint8_t>& out) override;
  int fd() const override { return fd_; }
  bool press(std::span<const uint8_t> set2) override;

 private:
  SocketLine(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  void write_frame(char kind, std::span<const uint8_t> bytes);
  // The simulator went away: from now on nothing is on the line.
  void lost(const char* why);

  int fd_;
  std::string path_;
};

}  // namespace pc
