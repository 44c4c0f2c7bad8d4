#include "qxsim/model/trace.h"

#include <algorithm>

namespace qxsim {

void Trace::log(char direction, uint8_t byte, std::string meaning) {
  if (lines_.size() >= kLimit) {
    lines_.erase(lines_.begin(), lines_.begin() + kLimit / 10);
    first_ += kLimit / 10;
  }
  lines_.push_back({direction, byte, std::move(meaning)});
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

void Trace::note_command(std::string_view note) {
  received_meaning().insert(received_size_, ": " + std::string(note));
}

std::span<const TraceLine> Trace::from(std::size_t from) const {
  return std::span(lines_).subspan(std::min(std::max(from, first_), next()) - first_);
}

std::size_t Trace::start(bool since_reset, std::optional<std::size_t> last) const {
  std::size_t start = since_reset ? reset_line_ : first_;
  if (last && next() - start > *last) start = next() - *last;
  return start;
}

std::string hex_byte(uint8_t byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[byte >> 4], kDigits[byte & 0x0F]};
}

std::string format_trace(std::span<const TraceLine> lines) {
  std::string text;
  for (const auto& line : lines) {
    text += line.direction;
    if (line.direction != '*') text += " " + hex_byte(line.byte);
    if (!line.meaning.empty()) text += " " + line.meaning;
    text += "\n";
  }
  return text;
}

}  // namespace qxsim
