// The PC's end of the keyboard cable. Bytes go to the QX one at a time; what comes back is read
// without waiting (the machine waits on fd() through its clock).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace pc {

class Line {
 public:
  virtual ~Line() = default;
  // Puts one byte on the line towards the QX.
  virtual void send(uint8_t byte) = 0;
  // Appends every byte that has arrived from the QX, without waiting.
  virtual void receive(std::vector<uint8_t>& out) = 0;
  // Readable when bytes arrive; -1 when there is nothing to watch.
  virtual int fd() const { return -1; }
  // Presses the user's keys (set-2 bytes of one key action) on the keyboard behind the QX. False
  // when no keyboard is behind this line: the keys then go straight into the keyboard buffer.
  virtual bool press(std::span<const uint8_t> /*set2*/) { return false; }
  // True when the bytes arrive in set 1 already (a real 8042 translated them).
  virtual bool translated() const { return false; }
  // False when nothing is on the line, or no longer is (the far end went away).
  virtual bool connected() const { return true; }
};

// Nothing on the line: no byte is acknowledged and nothing is typed.
class NoLine final : public Line {
 public:
  void send(uint8_t) override {}
  void receive(std::vector<uint8_t>&) override {}
  bool connected() const override { return false; }
};

// What the user is told to run when the QX may be left out of normal operation (COM STAT not 0).
inline constexpr const char* kPutBack = "'mempoke 16 0' restores normal operation";

// How long a program waits its turn for a line another one holds: QX_WAIT seconds, 10 when unset,
// 0 for not at all. A value that is no number of seconds is told on standard error and the 10 s
// taken.
std::chrono::milliseconds line_wait();

// The line chosen by QX_LINE (see connect.cpp); nothing when it cannot be had, which has then been
// told in one line on standard error.
std::unique_ptr<Line> connect_line();

}  // namespace pc
