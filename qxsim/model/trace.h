// The QX's trace: every byte on the line and every event, numbered from power-on. A simulator left
// running keeps the latest kLimit lines; the numbers go on, so that a reader can go on where it
// stopped while older lines are let go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qxsim {

// One byte of line traffic: '>' PC to QX, '<' QX to PC, and what it means where known; or '*', an
// event that is no byte (a reset, a fault switched, output lost), told in `meaning`.
struct TraceLine {
  char direction;
  uint8_t byte;
  std::string meaning;
};

class Trace {
 public:
  static constexpr std::size_t kLimit = 200000;

  void log(char direction, uint8_t byte, std::string meaning);
  void event(std::string text) { log('*', 0, std::move(text)); }
  // Adds a note, in brackets, to the line of the byte last received.
  void mark(std::string_view note);
  // Puts a command's note right after the meaning the byte last received was logged with, before
  // any notes marked on it since.
  void note_command(std::string_view note);
  // The lines from here on come after a reset.
  void mark_reset() { reset_line_ = next(); }

  std::span<const TraceLine> lines() const { return lines_; }
  // Lines from number `from` on (or from the oldest one held).
  std::span<const TraceLine> from(std::size_t from) const;
  std::size_t oldest() const { return first_; }                // the number of the oldest line held
  std::size_t next() const { return first_ + lines_.size(); }  // the number the next line takes
  std::size_t since_reset() const { return reset_line_; }      // first line after the last reset
  // The first line to show of all that is held or, with `since_reset`, of what came after the
  // last reset; of those only the `last` N, when given.
  std::size_t start(bool since_reset, std::optional<std::size_t> last) const;

 private:
  // The meaning on the line of the byte last received.
  std::string& received_meaning();

  std::vector<TraceLine> lines_;
  std::size_t first_ = 0;  // number of lines_[0]
  std::size_t reset_line_ = 0;
  std::size_t received_line_ = 0;  // number of the line of the byte last received
  std::size_t received_size_ = 0;  // the length of its meaning as logged
  std::string scratch_;
};

// Two upper-case hex digits, as the trace shows bytes.
std::string hex_byte(uint8_t byte);

// The trace as `qxsim trace` prints it: "> AD RAM write", "* reset".
std::string format_trace(std::span<const TraceLine> lines);

}  // namespace qxsim
