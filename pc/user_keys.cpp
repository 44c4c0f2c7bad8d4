#include "pc/user_keys.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string_view>

#include "ps2/ps2.h"

namespace pc {

namespace {

// What a terminal sends for the keys that have no character, after its ESC.
struct Sequence {
  std::string_view text;
  std::string_view key;
};
constexpr std::array kSequences{
    Sequence{"[A", "Up"},    Sequence{"[B", "Down"},    Sequence{"[C", "Right"},
    Sequence{"[D", "Left"},  Sequence{"[H", "Home"},    Sequence{"[F", "End"},
    Sequence{"OA", "Up"},    Sequence{"OB", "Down"},    Sequence{"OC", "Right"},
    Sequence{"OD", "Left"},  Sequence{"OH", "Home"},    Sequence{"OF", "End"},
    Sequence{"[1~", "Home"}, Sequence{"[2~", "Insert"}, Sequence{"[3~", "Delete"},
    Sequence{"[4~", "End"},  Sequence{"[5~", "PageUp"}, Sequence{"[6~", "PageDown"},
    Sequence{"OP", "F1"},    Sequence{"OQ", "F2"},      Sequence{"OR", "F3"},
    Sequence{"OS", "F4"},    Sequence{"[11~", "F1"},    Sequence{"[12~", "F2"},
    Sequence{"[13~", "F3"},  Sequence{"[14~", "F4"},    Sequence{"[15~", "F5"},
    Sequence{"[17~", "F6"},  Sequence{"[18~", "F7"},    Sequence{"[19~", "F8"},
    Sequence{"[20~", "F9"},  Sequence{"[21~", "F10"},   Sequence{"[23~", "F11"},
    Sequence{"[24~", "F12"},
};

constexpr char kEsc = 0x1B;
constexpr char kDelete = 0x7F;  // what most terminals send for Backspace

// The terminal as it was found, put back on every way out, and the mode the program reads it in.
termios saved_mode;
termios raw_mode;
int saved_fd = -1;
struct sigaction own_stop {};
struct sigaction found_stop {};

// Ctrl-Z: the terminal goes back to its own mode while the program is stopped, and to raw mode
// again when it continues. Only async-signal-safe calls here. In the background after `bg`, the
// tcsetattr stops the program again (SIGTTOU) until `fg`, which is when raw mode belongs.
extern "C" void on_terminal_stop(int) {
  int saved_errno = errno;
  tcsetattr(saved_fd, TCSANOW, &saved_mode);
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigaction(SIGTSTP, &stop, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);  // stops here until SIGCONT
  sigaction(SIGTSTP, &own_stop, nullptr);
  tcsetattr(saved_fd, TCSANOW, &raw_mode);
  errno = saved_errno;
}

using Actions = std::vector<std::vector<uint8_t>>;

void add_key(Actions& actions, const ps2::Key& key, const ps2::Key* held = nullptr) {
  std::vector<uint8_t> press;
  if (held != nullptr) press = ps2::make_codes(*held);
  auto make = ps2::make_codes(key);
  press.insert(press.end(), make.begin(), make.end());
  auto release = ps2::break_codes(key);
  if (held != nullptr) {
    auto unhold = ps2::break_codes(*held);
    release.insert(release.end(), unhold.begin(), unhold.end());
  }
  actions.push_back(std::move(press));
  actions.push_back(std::move(release));
}

void add_char(Actions& actions, char c) {
  if (auto stroke = ps2::stroke_for_char(c)) {
    add_key(actions, *stroke->key, stroke->shift ? ps2::key_by_name("LeftShift") : nullptr);
  } else if (c > 0 && c < 0x1B) {  // Ctrl with a letter
    if (auto stroke = ps2::stroke_for_char(static_cast<char>('a' + c - 1)))
      add_key(actions, *stroke->key, ps2::key_by_name("LeftCtrl"));
  }
}

// Splits what the terminal sent into keys. An ESC with nothing after it in the same read is the Esc
// key; with a known sequence after it, that sequence's key.
Actions decode(std::string_view input) {
  Actions actions;
  while (!input.empty()) {
    char c = input.front();
    input.remove_prefix(1);
    if (c == kEsc && !input.empty()) {
      bool matched = false;
      for (const auto& sequence : kSequences) {
        if (input.starts_with(sequence.text)) {
          add_key(actions, *ps2::key_by_name(sequence.key));
          input.remove_prefix(sequence.text.size());
          matched = true;
          break;
        }
      }
      if (matched) continue;
    }
    add_char(actions, c == kDelete ? '\b' : c);
  }
  return actions;
}

}  // namespace

// Safe in a signal handler: tcsetattr is async-signal-safe.
void UserKeys::restore_terminal() {
  if (saved_fd >= 0) tcsetattr(saved_fd, TCSANOW, &saved_mode);
}

UserKeys::UserKeys(int fd) : fd_(fd) {
  termios mode;
  if (isatty(fd) != 1 || tcgetattr(fd, &mode) != 0) return;
  saved_mode = mode;
  saved_fd = fd;
  // Keys one by one and no echo; Ctrl-C still interrupts, and output keeps its line ends.
  mode.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  mode.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL));
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  raw_mode = mode;
  tcsetattr(fd, TCSANOW, &mode);
  // A stop that was ignored when the program started (an orphaned job) stays ignored.
  sigaction(SIGTSTP, nullptr, &found_stop);
  if (found_stop.sa_handler != SIG_IGN) {
    own_stop.sa_handler = on_terminal_stop;
    sigemptyset(&own_stop.sa_mask);
    sigaction(SIGTSTP, &own_stop, nullptr);
  }
}

UserKeys::~UserKeys() {
  if (saved_fd < 0) return;
  if (found_stop.sa_handler != SIG_IGN) sigaction(SIGTSTP, &found_stop, nullptr);
  restore_terminal();
  saved_fd = -1;
}

std::vector<std::vector<uint8_t>> UserKeys::take() {
  if (fd_ < 0) return {};
  pollfd ready{fd_, POLLIN, 0};
  if (poll(&ready, 1, 0) <= 0) return {};
  char buffer[256];
  ssize_t n = read(fd_, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return {};
  if (n <= 0) {  // the input has ended: that source of keys is done
    fd_ = -1;
    return {};
  }
  return decode(std::string_view(buffer, static_cast<std::size_t>(n)));
}

}  // namespace pc
