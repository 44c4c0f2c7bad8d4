#include "pc/console.h"

#include <errno.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

#include "pc/interrupt.h"

namespace pc {

namespace {
bool output_mid_line = false;  // the last text written to standard output ended mid-line
}

void notice(std::string_view text) {
  std::string line = std::string(program_invocation_short_name) + ": ";
  line.append(text).push_back('\n');
  // The programs' messages begin with a line break rather than end with one, so a notice written
  // between them starts on a fresh line of its own where both streams show on the same terminal
  // or file.
  struct stat out {
  }, err{};
  if (output_mid_line && fstat(STDOUT_FILENO, &out) == 0 && fstat(STDERR_FILENO, &err) == 0 &&
      out.st_dev == err.st_dev && out.st_ino == err.st_ino)
    line.insert(line.begin(), '\n');
  std::fputs(line.c_str(), stderr);
}

TerminalConsole::TerminalConsole() : terminal_(isatty(STDOUT_FILENO) == 1) {}

void TerminalConsole::write(std::string_view text) {
  while (!gone_ && !text.empty()) {
    ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
    if (n >= 0) {
      if (n > 0) output_mid_line = text[static_cast<std::size_t>(n) - 1] != '\n';
      text.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN) {
      pollfd writable{STDOUT_FILENO, POLLOUT, 0};
      poll(&writable, 1, 100);
      continue;
    }
    // The reader has gone (a pipe closed early) or the terminal has (EIO): what cannot be written
    // is dropped, and the program stops at its next chance, after putting the QX back. A terminal
    // gone under nohup is no reason to stop.
    gone_ = true;
    if (errno == EPIPE) request_stop(SIGPIPE);
    if (errno == EIO && !ignored_at_start(SIGHUP)) request_stop(SIGHUP);
  }
}

void TerminalConsole::clear() {
  if (terminal_) write("\x1b[H\x1b[2J");
}

void TerminalConsole::move_to(int column, int row) {
  if (!terminal_) return;
  char sequence[32];
  int n = std::snprintf(sequence, sizeof sequence, "\x1b[%d;%dH", row, column);
  write(std::string_view(sequence, static_cast<std::size_t>(n)));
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
