/*
 * Makes the Unix socket the simulator listens on and takes it away at the end. Listener::open
 * checks the folder, takes a lock file, clears a leftover socket, then binds and listens; the
 * order matters, since the leftover may only be removed under the lock. A step that fails puts its
 * reason in why and returns null.
 */
#include "qxsim/daemon/listener.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "wire/paths.h"
#include "wire/socket.h"

namespace qxsim {

namespace {

// Reads errno, so call it before anything else can change it.
std::string failure(const std::string& what) { return what + ": " + std::strerror(errno); }

// The mask drops the file type bits: 040775 gives "0775".
std::string octal_mode(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// Whoever can write to the folder can take the socket's name and listen in the simulator's place,
// so only the user (or root) may.
bool folder_is_safe(const std::string& folder, std::string& why) {
  // stat follows symbolic links, so the owner and mode judged are those of the folder really used.
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0) {
    why = failure("cannot use the folder " + folder);
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    why = folder + " is not a folder";
    return false;
  }
  if (info.st_uid != geteuid() && info.st_uid != 0) {
    why = "refusing to serve in " + folder + ": it belongs to another user";
    return false;
  }
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    why = "refusing to serve in " + folder + ": other users can write to it (mode " +
          octal_mode(info.st_mode) + "); use a folder of mode 0700";
    return false;
  }
  return true;
}

}  // namespace

Listener::Listener(std::string path, wire::UniqueFd lock, wire::UniqueFd socket, dev_t device,
                   ino_t inode)
    : path_(std::move(path)),
      lock_(std::move(lock)),
      socket_(std::move(socket)),
      device_(device),
      inode_(inode) {}

// The probing connection is a temporary, gone again by the time this returns.
bool Listener::someone_listens(const std::string& path) {
  int error = 0;
  std::string why;
  return static_cast<bool>(wire::connect_socket(path, error, why));
}

std::unique_ptr<Listener> Listener::open(const std::string& path, std::string& why) {
  sockaddr_un address;
  if (!wire::fill_address(path, address, why)) return nullptr;
  namespace fs = std::filesystem;
  std::string folder = fs::path(path).parent_path().string();
  // Both sides are normalized, so that a path spelled with ".." still matches the default folder.
  // Elsewhere mkdir makes the last folder only, and one that exists already is left for
  // folder_is_safe to judge.
  if (fs::path(path).lexically_normal().parent_path() ==
      fs::path(wire::default_socket_path()).lexically_normal().parent_path()) {
    if (!wire::make_private_folder(path, why)) return nullptr;
  } else if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    why = failure("cannot make the folder " + folder);
    return nullptr;
  }
  if (!folder_is_safe(folder, why)) return nullptr;

  // The lock is held for the simulator's life, so that two starting at once cannot both take the
  // socket's name. Its file stays: removing it would open that race again.
  std::string lock_path = path + ".lock";
  wire::UniqueFd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!lock) {
    why = failure("cannot open " + lock_path);
    return nullptr;
  }
  // The kernel drops the lock when its holder dies, so a lock file left behind blocks nobody.
  if (flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
    why = errno == EWOULDBLOCK ? "a simulator is already running on " + path
                               : failure("cannot lock " + lock_path);
    return nullptr;
  }

  struct stat info {};
  // lstat looks at the name itself: a symbolic link, even to a socket, is refused below.
  if (lstat(path.c_str(), &info) == 0) {
    if (!S_ISSOCK(info.st_mode)) {
      why = path + " is there and is not a socket; not replacing it";
      return nullptr;
    }
    // The lock stops only those who take it; connecting also finds a listener that does not.
    if (someone_listens(path)) {
      why = "a simulator is already listening on " + path;
      return nullptr;
    }
    // Left by a simulator that died.
    if (unlink(path.c_str()) != 0) {
      why = failure("cannot remove the stale socket " + path);
      return nullptr;
    }
  }

  wire::UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!socket) {
    why = failure("cannot make a socket");
    return nullptr;
  }
  // 0777 less 0177 leaves 0600, so the socket is the owner's alone from the moment it appears. The
  // mask belongs to the whole process and is put back at once.
  mode_t old_mask = umask(0177);
  int bound = bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
  umask(old_mask);
  if (bound != 0) {
    why = failure("cannot listen on " + path);
    return nullptr;
  }
  // The name exists from bind on, so a failure here has to remove it again.
  if (listen(socket.get(), 16) != 0 || lstat(path.c_str(), &info) != 0) {
    why = failure("cannot listen on " + path);
    unlink(path.c_str());
    return nullptr;
  }
  return std::unique_ptr<Listener>(
      new Listener(path, std::move(lock), std::move(socket), info.st_dev, info.st_ino));
}

// Device and inode must both match, so a socket since put in its place stays. This body runs
// before the members are destroyed, so the name goes while the lock is still held.
Listener::~Listener() {
  struct stat info {};
  if (lstat(path_.c_str(), &info) == 0 && info.st_dev == device_ && info.st_ino == inode_)
    unlink(path_.c_str());
}

}  // namespace qxsim
