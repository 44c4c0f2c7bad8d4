#include "wire/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace wire {

void open_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is taken, and every one below fd is open by now.
    int opened = open("/dev/null", O_RDWR);
    if (opened != fd) _exit(71);
  }
}

}  // namespace wire
