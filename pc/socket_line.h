// The line to a QX simulator on a Unix socket (see wire/contract.h).
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "pc/descriptor_line.h"

namespace pc {

class SocketLine final : public DescriptorLine {
 public:
  // still_busy: busy after waiting its turn for all of the wait.
  enum class Outcome { connected, nobody_listening, busy, still_busy, failed };

  // Connects and asks for the line. Held by another program, it waits its turn up to `wait`
  // (none for 0), saying once on standard error that it waits and for whom. On anything but
  // `connected`, `why` says what happened; for `busy` and `still_busy`, who holds the line.
  static std::unique_ptr<SocketLine> open(const std::string& path, std::chrono::milliseconds wait,
                                          Outcome& outcome, std::string& why);

  void send(uint8_t byte) override;
  bool press(std::span<const uint8_t> set2) override;

 private:
  SocketLine(int fd, std::string path)
      : DescriptorLine(fd, std::move(path), "the QX simulator", "it closed the connection") {}
  void write_frames(char kind, std::span<const uint8_t> bytes);
};

}  // namespace pc
