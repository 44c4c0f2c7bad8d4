#include "pc/descriptor_line.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "pc/console.h"

namespace pc {

DescriptorLine::~DescriptorLine() {
  if (fd_ >= 0) close(fd_);
}

void DescriptorLine::receive(std::vector<uint8_t>& out) {
  // Bounded per poll: a far end that never stops sending cannot hold the program in here, nor fill
  // its memory. What is left is taken at the next poll.
  constexpr std::size_t kMostPerPoll = 4096;
  for (std::size_t taken = 0; fd_ >= 0 && taken < kMostPerPoll;) {
    uint8_t buffer[512];
    ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n > 0) {
      out.insert(out.end(), buffer, buffer + n);
      taken += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return;
    lost(n == 0 ? 0 : errno);
  }
}

void DescriptorLine::lost(int error) {
  // A far end that closes with bytes of ours still unread resets the connection instead: the same
  // loss, whichever way the kernel tells it.
  bool closed = error == 0 || error == ECONNRESET || error == EPIPE;
  lost(closed ? closed_ : std::strerror(error));
}

void DescriptorLine::lost(const char* why) {
  notice(std::string("lost ") + what_ + " on " + path_ + " (" + why +
         "); going on with nothing on the line");
  close(fd_);
  fd_ = -1;
}

}  // namespace pc
