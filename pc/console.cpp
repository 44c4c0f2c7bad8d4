#include "pc/console.h"

#include <errno.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <term.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

#include "pc/interrupt.h"

namespace pc {

namespace {

bool output_mid_line = false;  // the last text written to standard output ended mid-line

// A capability of the terminal, with its padding ("$<5>") dropped: the output is written through
// at once, and no terminal of today needs the delays. Empty when the terminal does not have it.
std::string capability(const char* name, int row = -1, int column = -1) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return "";
  if (row >= 0) value = tiparm(value, row, column);
  if (value == nullptr) return "";
  std::string text = value;
  for (auto start = text.find("$<"); start != std::string::npos; start = text.find("$<", start)) {
    auto end = text.find('>', start);
    if (end == std::string::npos) break;
    text.erase(start, end + 1 - start);
  }
  return text;
}

}  // namespace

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

TerminalConsole::TerminalConsole() {
  if (isatty(STDOUT_FILENO) != 1) return;
  int error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &error) != 0) return;  // TERM unset or unknown
  clear_ = capability("clear");
  // Asked for once, to know that the terminal has it; each move fills in its own place.
  if (clear_.empty() || capability("cup", 0, 0).empty()) return;  // TERM=dumb has neither
  terminal_ = true;
}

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
  if (terminal_) write(clear_);
}

void TerminalConsole::move_to(int column, int row) {
  // terminfo counts from 0.
  if (terminal_) write(capability("cup", row - 1, column - 1));
}

std::optional<std::string> TerminalConsole::smaller_than(int width, int height) const {
  winsize size{};
  if (!terminal_ || width == 0 || ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0)
    return std::nullopt;
  if (size.ws_col >= width && size.ws_row >= height) return std::nullopt;
  return "warning: the terminal is " + std::to_string(size.ws_col) + "x" +
         std::to_string(size.ws_row) + "; the screen needs " + std::to_string(width) + "x" +
         std::to_string(height) + " and did not show as laid out";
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
