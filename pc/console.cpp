#include "pc/console.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace pc {

namespace {

void write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // the reader has gone; nothing useful is left to do with the text
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

TerminalConsole::TerminalConsole() : terminal_(isatty(STDOUT_FILENO) == 1) {}

void TerminalConsole::write(std::string_view text) { write_all(STDOUT_FILENO, text); }

void TerminalConsole::clear() {
  if (terminal_) write_all(STDOUT_FILENO, "\x1b[H\x1b[2J");
}

void TerminalConsole::move_to(int column, int row) {
  if (!terminal_) return;
  char sequence[32];
  int n = std::snprintf(sequence, sizeof sequence, "\x1b[%d;%dH", row, column);
  write_all(STDOUT_FILENO, std::string_view(sequence, static_cast<std::size_t>(n)));
}

CapturedConsole::CapturedConsole() { clear(); }

void CapturedConsole::write(std::string_view text) {
  transcript_.append(text);
  for (char c : text) put(c);
}

void CapturedConsole::clear() {
  for (auto& line : screen_) line.assign(kColumns, ' ');
  column_ = row_ = 0;
}

void CapturedConsole::move_to(int column, int row) {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  column_ = column - 1;
  row_ = row - 1;
}

std::string CapturedConsole::row(int row) const {
  std::string line = screen_.at(static_cast<std::size_t>(row - 1));
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

// As the PC console shows text: a line end goes to column 1 of the next row, the screen scrolls at
// the bottom, a full row wraps.
void CapturedConsole::put(char c) {
  switch (c) {
    case '\n':
      column_ = 0;
      ++row_;
      break;
    case '\r':
      column_ = 0;
      break;
    case '\b':
      if (column_ > 0) --column_;
      break;
    default:
      screen_[static_cast<std::size_t>(row_)][static_cast<std::size_t>(column_)] = c;
      if (++column_ == kColumns) {
        column_ = 0;
        ++row_;
      }
  }
  if (row_ == kRows) scroll();
}

void CapturedConsole::scroll() {
  for (std::size_t r = 1; r < screen_.size(); ++r) screen_[r - 1] = screen_[r];
  screen_.back().assign(kColumns, ' ');
  row_ = kRows - 1;
}

}  // namespace pc
