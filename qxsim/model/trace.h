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

#include "qxsim/model/pace.h"
#include "waveform/frame.h"

namespace waveform {
class VcdWriter;
}

namespace qxsim {

// One byte of line traffic: '>' PC to QX, '<' QX to PC, and what it means where known; or '*', an
// event that is no byte (a reset, a fault switched, output lost), told in `meaning`. A byte's time
// is when its frame began on the line, an event's that of the byte before it.
struct TraceLine {
  char direction;
  uint8_t byte;
  std::string meaning;
  Micros at{0};
  waveform::Faults drawn = 0;  // what a fault did to its frame on the wires
};

class Trace {
 public:
  static constexpr std::size_t kLimit = 200000;

  // A byte that went onto the line at `at`. One frame follows another on the two wires: a byte
  // whose frame would begin while the one before is still on the line is timed as it ends.
  void log(char direction, uint8_t byte, std::string meaning, Micros at,
           waveform::Faults drawn = 0);
  void event(std::string text) { log('*', 0, std::move(text), latest_); }
  // Adds a note, in brackets, to the line of the byte last received.
  void mark(std::string_view note);
  // Puts a command's note right after the meaning the byte last received was logged with, before
  // any notes marked on it since.
  void note_command(std::string_view note);
  // The frame of the byte last received went on the wires with this fault.
  void mark_wire(waveform::Fault fault);
  // The lines from here on come after a reset.
  void mark_reset() { reset_line_ = next(); }

  std::span<const TraceLine> lines() const { return lines_; }
  // Lines from number `from` on (or from the oldest one held).
  std::span<const TraceLine> from(std::size_t from) const;
  std::size_t oldest() const { return first_; }                // the number of the oldest line held
  std::size_t next() const { return first_ + lines_.size(); }  // the number the next line takes
  std::size_t since_reset() const { return reset_line_; }      // first line after the last reset
  Micros latest() const { return latest_; }                    // the time of the latest line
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
  Micros free_{0};    // when the line is free for the next frame
  Micros latest_{0};  // the time of the latest line
};

// Two upper-case hex digits, as the trace shows bytes.
std::string hex_byte(uint8_t byte);

// The trace as `qxsim trace` prints it: "> AD RAM write", "* reset"; with `times`, each line after
// its time in seconds: "   12.345678 > AD RAM write".
std::string format_trace(std::span<const TraceLine> lines, bool times = false);
// A line's time as format_trace shows it, and the space it takes.
std::string format_time(std::chrono::nanoseconds at);
// The bytes of the trace drawn on the wires, as the faults left them.
void draw_trace(std::span<const TraceLine> lines, waveform::VcdWriter& vcd);

}  // namespace qxsim
