#include "wire/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace wire {

namespace {

constexpr const char* kSocketName = "line";

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace

std::string default_socket_path() {
  std::string runtime = environment("XDG_RUNTIME_DIR");
  // A relative XDG_RUNTIME_DIR is invalid by its own rules; fall back as if it were unset.
  if (!runtime.empty() && runtime.front() == '/') return runtime + "/qxsim/" + kSocketName;
  return "/tmp/qxsim-" + std::to_string(geteuid()) + "/" + kSocketName;
}

std::string node_socket_path(const std::string& node) {
  return std::filesystem::path(default_socket_path())
      .replace_filename(std::filesystem::path(node).filename());
}

std::string socket_from_environment() {
  std::string line = environment("QX_LINE");
  if (line.empty() || line == "none") return default_socket_path();
  // A device node names a real QX, also one not there yet (serio_raw not yet bound to the port),
  // as the programs take it: never a place for a socket.
  struct stat info {};
  if (line.starts_with("/dev/") || (stat(line.c_str(), &info) == 0 && S_ISCHR(info.st_mode))) {
    // A link to the node (udev's, say) names the same one.
    std::error_code error;
    auto node = std::filesystem::canonical(line, error);
    std::string behind = node_socket_path(error ? line : node.string());
    if (stat(behind.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) return behind;
    return default_socket_path();
  }
  // Anything else names a socket, also one that is not there yet (for qxsim start).
  return line;
}

bool make_private_folder(const std::string& socket_path, std::string& why) {
  std::string folder = std::filesystem::path(socket_path).parent_path().string();
  if (folder.empty()) folder = ".";
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    why = "cannot make the folder " + folder + ": " + std::strerror(errno);
    return false;
  }
  // lstat: a symbolic link planted in a shared folder such as /tmp must not lead elsewhere.
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0) {
    why = "cannot look at the folder " + folder + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    why = folder + " is not a folder";
    return false;
  }
  if (info.st_uid != geteuid()) {
    why = "the folder " + folder + " belongs to another user";
    return false;
  }
  if ((info.st_mode & 07777) != 0700 && chmod(folder.c_str(), 0700) != 0) {
    why = "cannot make the folder " + folder + " private: " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace wire
