/*
 * Shows the simulator's state full screen in a terminal and lets the user switch its inputs.
 * run_panel opens one watching connection, then waits in a poll loop on that connection, the
 * keyboard and the stop signals, and redraws after what it handles. Views arrive as lines of text;
 * the newest one that parses replaces view_, and draw paints from it alone. Switching an input
 * goes over a separate connection through ask, and its effect shows when a later view reports it.
 * Screen ties curses mode to a scope, so the terminal is restored before a closing error is
 * printed.
 */
#include "qxsim/remote/panel.h"

#include <curses.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "ps2/ps2.h"
#include "qxsim/control/report.h"
#include "qxsim/control/stop_signals.h"
#include "qxsim/control/view.h"
#include "qxsim/model/trace.h"
#include "qxsim/remote/client.h"
#include "wire/contract.h"

namespace qxsim {

namespace {

// Bounds the unfinished line held in in_, so that a peer that sends no newline cannot make it grow
// without end.
constexpr std::size_t kMaxViewLine = 1024 * 1024;
constexpr int kInputsPerRow = 10;
constexpr int kLabel = 11;  // column where the values begin

int panel_fail(const std::string& why) { return fail("panel: " + why); }

// The terminal in curses mode for as long as it lives.
class Screen {
 public:
  // These calls act on the current screen, so newterm must have run before. nodelay makes getch
  // return ERR when no key waits; without it read_keys would block and the views would stand
  // still.
  explicit Screen(SCREEN* screen) : screen_(screen) {
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    curs_set(0);
  }
  ~Screen() {
    endwin();
    delscreen(screen_);
  }
  // A copy would end curses and free the same SCREEN twice.
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

 private:
  SCREEN* screen_;
};

class Panel {
 public:
  explicit Panel(std::string socket) : socket_(std::move(socket)) {}

  // Takes what the simulator sent; false when it has gone.
  bool read_views(int fd);
  // Takes views from `text`, which came on the connection; false when it is no view.
  bool take_views(std::string_view text);
  // Takes the keys typed; false on q.
  bool read_keys();
  void draw() const;

 private:
  void put(int row, int column, const std::string& text, attr_t attributes = A_NORMAL) const;
  void toggle_input();

  std::string socket_;
  // The start of a view line whose newline has not come yet.
  std::string in_;
  std::optional<View> view_;
  std::string entry_;    // the input number being typed
  std::string message_;  // what the last toggle did
};

// Reads until the socket is empty. An interrupted read counts as success, since poll reports the
// remaining bytes again.
bool Panel::read_views(int fd) {
  char buffer[65536];
  for (;;) {
    ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0) return false;
    if (n < 0) return errno == EAGAIN || errno == EINTR;
    if (!take_views(std::string_view(buffer, static_cast<std::size_t>(n)))) return false;
  }
}

// Views may come split or joined: "ab\ncd" parses "ab" and keeps "cd" for the next call. A line
// that does not parse is dropped and the view before it stays; the result depends only on the
// length of the unfinished rest.
bool Panel::take_views(std::string_view text) {
  in_.append(text);
  for (auto end = in_.find('\n'); end != std::string::npos; end = in_.find('\n')) {
    if (auto view = parse_view(std::string_view(in_).substr(0, end))) view_ = std::move(view);
    in_.erase(0, end + 1);
  }
  return in_.size() <= kMaxViewLine;
}

bool Panel::read_keys() {
  for (int key = getch(); key != ERR; key = getch()) {
    if (key == 'q' || key == 'Q') return false;
    // A third digit is ignored: 1, 2, 3 leaves "12". The entry thus holds digits only and is at
    // most 99, which std::stoi in toggle_input can take.
    if (key >= '0' && key <= '9' && entry_.size() < 2) {
      entry_ += static_cast<char>(key);
    } else if (key == KEY_BACKSPACE || key == 127 || key == '\b') {
      if (!entry_.empty()) entry_.pop_back();
    } else if (key == '\r' || key == '\n' || key == KEY_ENTER) {
      toggle_input();
    } else if (key == 27) {
      entry_.clear();
    }
  }
  return true;
}

// Asks for the opposite of what the last view showed and leaves view_ as it is. The call waits for
// the answer, so the panel neither redraws nor reads keys meanwhile. An empty entry, or no view
// yet, does nothing.
void Panel::toggle_input() {
  if (entry_.empty() || !view_) return;
  int input = std::stoi(entry_);
  entry_.clear();
  bool active = std::ranges::find(view_->active_inputs, input) != view_->active_inputs.end();
  std::string state = active ? "off" : "on";
  std::string why;
  auto answer = ask(socket_, "input", {std::to_string(input), state}, why);
  if (!answer)
    message_ = why;
  else if (!answer->ok)
    message_ = answer->error;
  else
    message_ = "input " + std::to_string(input) + " " + state;
}

// Text is cut at the right edge: at column 75 of 80, at most five bytes are written. Rows off the
// screen are skipped, so draw can count rows on without checking the height.
void Panel::put(int row, int column, const std::string& text, attr_t attributes) const {
  if (row < 0 || row >= LINES || column >= COLS) return;
  attron(attributes);
  mvaddnstr(row, column, text.c_str(), COLS - column);
  attroff(attributes);
}

void Panel::draw() const {
  erase();
  put(0, 0, "QX front panel", A_BOLD);
  static const std::string kKeys = "number + Enter: input on/off   q: quit";
  // The title fills columns 0 to 13, so the help starts at 16 or later. Its 38 characters start at
  // column 42 on 80 columns; on 40 columns they start at 16 and are cut.
  put(0, std::max(16, COLS - static_cast<int>(kKeys.size())), kKeys);
  if (!view_) {
    put(2, 0, "Waiting for the simulator on " + socket_ + " ...");
    refresh();
    return;
  }
  const View& view = *view_;
  int row = 2;
  put(row++, 0, "Model      " + std::to_string(view.model) + " inputs, firmware " + view.firmware);
  put(row++, 0, "COM STAT   " + hex_byte(view.com_stat) + "  " + view.mode);
  // The row is not advanced here, because AUX2 goes on the same one.
  put(row, 0, "AUX1       " + view.aux1);
  put(row++, 36, "AUX2  " + view.aux2);

  put(row, 0, "LEDs");
  int column = kLabel;
  for (const ps2::Led& led : ps2::kLeds) {
    bool on = (view.leds & led.mask) != 0;
    // Both endings are four characters long, so the lamps keep their places when one switches.
    std::string lamp = std::string(led.name) + (on ? " ON " : " off");
    put(row, column, lamp, on ? A_REVERSE | A_BOLD : A_DIM);
    column += static_cast<int>(lamp.size()) + 3;
  }
  row++;
  put(row++, 0,
      std::string("Keyboard   ") +
          (view.keyboard_scanning ? "sends keys" : "disabled by the computer (F5)"));
  put(row++, 0, "Faults     " + view.faults, view.faults == "none" ? A_NORMAL : A_BOLD);

  row++;
  put(row++, 0, "Inputs (ON: active)");
  for (int input = 0; input < view.model; ++input) {
    bool on = std::ranges::find(view.active_inputs, input) != view.active_inputs.end();
    std::array<char, 16> cell{};
    std::snprintf(cell.data(), cell.size(), "%2d %-3s", input, on ? "ON" : ".");
    // Each cell takes eight columns: input 23 goes two rows down, at column 1 + 3 * 8 = 25.
    put(row + input / kInputsPerRow, 1 + (input % kInputsPerRow) * 8, cell.data(),
        on ? A_REVERSE | A_BOLD : A_NORMAL);
  }
  // Rounds up to whole rows and adds a blank one: 25 inputs take 3 rows, so row moves on by 4.
  row += (view.model + kInputsPerRow - 1) / kInputsPerRow + 1;

  put(row++, 0, "Line traffic (latest last)", A_BOLD);
  // The bottom line is kept for the entry. With 24 lines and row at 18 there is room for 5, so of
  // 8 trace lines those at 3 to 7 are shown. A negative room must become 0 before the cast to an
  // unsigned size.
  int room = std::max(0, LINES - 1 - row);
  std::size_t shown = std::min(view.trace.size(), static_cast<std::size_t>(room));
  for (std::size_t i = view.trace.size() - shown; i < view.trace.size(); ++i)
    put(row++, 1, view.trace[i]);

  put(LINES - 1, 0, "Input: " + entry_ + "_   " + message_);
  refresh();
}

}  // namespace

// The connection is made before curses starts, so a failure up to there prints on the ordinary
// screen. Returns 0 when the user quits, 1 on an error, and 128 plus the signal number when a
// signal ends it.
int run_panel(const std::string& socket) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    return panel_fail("needs a terminal on standard input and output");
  std::string why;
  auto watching = exchange(socket, wire::watch_request(), why);
  if (!watching) return panel_fail(why);
  if (!watching->answer.ok) return panel_fail(watching->answer.error);
  const wire::UniqueFd& fd = watching->fd;

  sigset_t old_mask;
  // The screen is put back before the panel ends on one of these.
  wire::UniqueFd signals = stop_signals({SIGINT, SIGTERM, SIGHUP, SIGQUIT}, &old_mask);
  if (!signals) return panel_fail(std::string("signalfd: ") + std::strerror(errno));
  int code = 0;
  std::string ended;
  {
    SCREEN* screen = newterm(nullptr, stdout, stdin);
    // A terminal that cannot place the cursor (TERM=dumb) cannot show a panel.
    char* place = screen == nullptr ? nullptr : tigetstr("cup");
    // tigetstr returns null for a capability the terminal lacks and -1 for a name that is no
    // string capability.
    if (place == nullptr || place == reinterpret_cast<char*>(-1)) {
      if (screen != nullptr) {
        endwin();
        delscreen(screen);
      }
      sigprocmask(SIG_SETMASK, &old_mask, nullptr);
      const char* term = std::getenv("TERM");
      return panel_fail(
          "cannot draw a panel on this terminal (TERM=" + std::string(term ? term : "") + ")");
    }
    Screen session(screen);
    Panel panel(socket);
    // The first view may have come with the answer; it is far below the limit of one.
    panel.take_views(watching->rest);
    // Drawn before the first wait, since a view that came with the answer has already been read
    // and will not wake poll.
    panel.draw();
    for (;;) {
      std::array<pollfd, 3> fds{
          {{fd.get(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}, {signals.get(), POLLIN, 0}}};
      if (poll(fds.data(), fds.size(), -1) < 0) {
        if (errno != EINTR) {
          ended = std::string("poll: ") + std::strerror(errno);
          code = 1;
          break;
        }
        // A resized terminal interrupts the wait; curses has the new size for the next key read.
        if (!panel.read_keys()) break;
        panel.draw();
        continue;
      }
      if (fds[2].revents != 0) {
        signalfd_siginfo caught{};
        if (read(signals.get(), &caught, sizeof caught) > 0) {
          // SIGINT, number 2, gives 130, as shells report it.
          code = 128 + static_cast<int>(caught.ssi_signo);
          break;
        }
      }
      if (fds[0].revents != 0 && !panel.read_views(fd.get())) {
        ended = "the simulator on " + socket + " has stopped";
        code = 1;
        break;
      }
      // A terminal that has gone would make poll return at once every time, so the loop ends here
      // instead of spinning.
      if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) break;
      if (fds[1].revents != 0 && !panel.read_keys()) break;
      panel.draw();
    }
  }
  // Restored only after Screen has ended curses, so a stop signal still held back cannot end the
  // program with the terminal in curses mode.
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  if (!ended.empty()) panel_fail(ended);
  return code;
}

}  // namespace qxsim
