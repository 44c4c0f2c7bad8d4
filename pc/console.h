// The console: text out, clear screen, cursor position.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

class Console {
 public:
  virtual ~Console() = default;
  virtual void write(std::string_view text) = 0;
  virtual void clear() = 0;
  virtual void move_to(int column, int row) = 0;  // from 1 at the top left
};

// Tells the user something on standard error, in one line that begins with the program's name and
// starts on a fresh line even when standard output, on the same terminal, stands mid-line.
void notice(std::string_view text);

// Standard output, written through at once. On a terminal that TERM names and that can move its
// cursor, clear and move_to use its control sequences (from terminfo). Otherwise (output to a file
// or a pipe, TERM=dumb, a TERM that terminfo does not know) they write nothing: plain lines. Output
// that can no longer be written (the reader or the terminal gone) is dropped and asks the program
// to stop (see interrupt.h).
class TerminalConsole final : public Console {
 public:
  TerminalConsole();
  void write(std::string_view text) override;
  void clear() override;
  void move_to(int column, int row) override;

  // On a terminal smaller than `width` columns by `height` rows (0 for no need), the warning that
  // the program's screen will not show as laid out.
  std::optional<std::string> smaller_than(int width, int height) const;

 private:
  bool terminal_ = false;
  bool gone_ = false;
  std::string clear_;  // the terminal's "clear screen"
};

// For tests: keeps everything written, and an 80 by 25 text screen as a PC would show it.
class CapturedConsole final : public Console {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  CapturedConsole();
  void write(std::string_view text) override;
  void clear() override;
  void move_to(int column, int row) override;

  const std::string& transcript() const { return transcript_; }
  std::string row(int row) const;  // from 1, trailing blanks removed

 private:
  void put(char c);
  void scroll();

  std::string transcript_;
  std::array<std::string, kRows> screen_;
  int column_ = 0;  // from 0
  int row_ = 0;
};

}  // namespace pc
