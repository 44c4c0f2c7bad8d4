// The simulator's listening socket, and the checks that keep other users off the line.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "wire/unique_fd.h"

namespace qxsim {

class Listener {
 public:
  // Listens on `path` (absolute). Refuses a folder that other users can write to (they could put
  // their own socket in its place), a path that is something other than a socket, and a socket a
  // simulator still listens on; a socket left by one that died is replaced. On failure `why` says
  // what is wrong in one line.
  static std::unique_ptr<Listener> open(const std::string& path, std::string& why);
  // True when a simulator listens on `path` now.
  static bool someone_listens(const std::string& path);
  // Removes the socket, if it is still the one this listener made.
  ~Listener();

  int fd() const { return socket_.get(); }
  const std::string& path() const { return path_; }

 private:
  Listener(std::string path, wire::UniqueFd lock, wire::UniqueFd socket, dev_t device, ino_t inode);

  std::string path_;
  wire::UniqueFd lock_;
  wire::UniqueFd socket_;
  dev_t device_;
  ino_t inode_;
};

}  // namespace qxsim
