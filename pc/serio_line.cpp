#include "pc/serio_line.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace pc {

std::unique_ptr<SerioLine> SerioLine::open(const std::string& path, bool translated,
                                           std::string& why) {
  int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    int error = errno;
    why = "cannot open " + path + ": " + std::strerror(error);
    if (error == EACCES || error == EPERM)
      why += "; give your user read and write access to it (see the README)";
    else if (error == ENOENT || error == ENXIO || error == ENODEV)
      why += "; bind serio_raw to the keyboard port first (see the README)";
    else if (error == EBUSY)
      why += "; another program has it open";
    return nullptr;
  }
  return std::unique_ptr<SerioLine>(new SerioLine(fd, path, translated));
}

// serio_raw hands each written byte to the port as one keyboard command byte.
void SerioLine::send(uint8_t byte) {
  while (fd_ >= 0) {
    ssize_t n = ::write(fd_, &byte, 1);
    if (n == 1) return;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd writable{fd_, POLLOUT, 0};
      poll(&writable, 1, 10);
      continue;
    }
    lost(n < 0 ? std::strerror(errno) : "it took nothing");
  }
}

}  // namespace pc
