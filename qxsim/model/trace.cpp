/*
 * Keeps a numbered log of line bytes and events in a vector and renders it as text or as frames
 * for drawing. Numbers run on when old lines are dropped, so a line's index is its number less
 * first_. Logging a received byte remembers its number and the length of its meaning, and the mark
 * and note methods use these to change that line afterwards.
 */
#include "qxsim/model/trace.h"

#include <algorithm>
#include <cstdio>

#include "waveform/vcd_writer.h"

namespace qxsim {

void Trace::log(char direction, uint8_t byte, std::string meaning, Micros at,
                waveform::Faults drawn) {
  if (direction != '*') {
    at = std::max(at, free_);
    free_ = at + waveform::frame_length(direction, kLineTiming) + waveform::kFrameGap;
  }
  latest_ = std::max(latest_, at);
  // Dropping a tenth at a time keeps the costly shift of the vector rare. On the first overflow
  // 20000 of 200000 lines go, first_ becomes 20000 and the new line still gets number 200000.
  if (lines_.size() >= kLimit) {
    lines_.erase(lines_.begin(), lines_.begin() + kLimit / 10);
    first_ += kLimit / 10;
  }
  lines_.push_back({direction, byte, std::move(meaning), at, drawn});
  if (direction == '>') {
    received_line_ = next() - 1;
    received_size_ = lines_.back().meaning.size();
  }
}

std::string& Trace::received_meaning() {
  // Lines logged since (events) may have let it go; then a fresh one stands in.
  if (received_line_ < first_ || received_line_ >= next()) {
    scratch_.assign(received_size_, ' ');
    return scratch_;
  }
  return lines_[received_line_ - first_].meaning;
}

void Trace::mark(std::string_view note) {
  std::string& meaning = received_meaning();
  meaning += std::string(meaning.empty() ? "" : " ") + "(" + std::string(note) + ")";
}

void Trace::mark_wire(waveform::Fault fault) {
  if (received_line_ >= first_ && received_line_ < next()) {
    auto& drawn = lines_[received_line_ - first_].drawn;
    drawn = drawn | fault;
  }
}

void Trace::note_command(std::string_view note) {
  // scratch_ is filled to the logged length, so this position exists there too; insert throws when
  // given one past the end.
  received_meaning().insert(received_size_, ": " + std::string(note));
}

std::span<const TraceLine> Trace::from(std::size_t from) const {
  return std::span(lines_).subspan(std::min(std::max(from, first_), next()) - first_);
}

std::size_t Trace::start(bool since_reset, std::optional<std::size_t> last) const {
  std::size_t start = since_reset ? reset_line_ : first_;
  // With next() at 50, a start of 10 and a last of 15, the answer is 35. reset_line_ may lie below
  // first_; from() raises such a number.
  if (last && next() - start > *last) start = next() - *last;
  return start;
}

std::string hex_byte(uint8_t byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[byte >> 4], kDigits[byte & 0x0F]};
}

std::string format_time(std::chrono::nanoseconds at) {
  auto us = std::chrono::duration_cast<Micros>(at).count();
  char text[32];
  std::snprintf(text, sizeof text, "%4lld.%06lld", static_cast<long long>(us / 1000000),
                static_cast<long long>(us % 1000000));
  return text;
}

std::string format_trace(std::span<const TraceLine> lines, bool times) {
  std::string text;
  for (const auto& line : lines) {
    if (times) text += format_time(line.at) + " ";
    text += line.direction;
    if (line.direction != '*') text += " " + hex_byte(line.byte);
    if (!line.meaning.empty()) text += " " + line.meaning;
    text += "\n";
  }
  return text;
}

void draw_trace(std::span<const TraceLine> lines, waveform::VcdWriter& vcd) {
  for (const auto& line : lines) {
    if (line.direction != '*') vcd.frame({line.direction, line.byte, line.at, line.drawn});
  }
}

}  // namespace qxsim
