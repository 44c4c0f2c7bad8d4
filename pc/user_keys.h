// The user's keyboard: the keys typed on the program's standard input, each as the set-2 bytes of
// its key actions (press, release), ready to be pressed on the keyboard behind the QX.
#pragma once

#include <cstdint>
#include <vector>

namespace pc {

class UserKeys {
 public:
  explicit UserKeys(int fd);
  ~UserKeys();
  UserKeys(const UserKeys&) = delete;
  UserKeys& operator=(const UserKeys&) = delete;

  // Puts the terminal back in the mode it had before; safe to call from a signal handler.
  static void restore_terminal();

  // Readable when the user has typed; -1 once the input has ended.
  int fd() const { return fd_; }
  // Reads what has been typed, without waiting, and gives its key actions, each the set-2 bytes of
  // one press or release.
  std::vector<std::vector<uint8_t>> take();

 private:
  int fd_;
};

}  // namespace pc
