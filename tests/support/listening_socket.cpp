/*
 * Creates a close-on-exec Unix stream socket, binds it to the path and listens, returning an empty
 * descriptor as soon as one step fails.
 */
#include "tests/support/listening_socket.h"

#include <sys/socket.h>
#include <sys/un.h>

#include "wire/socket.h"

namespace qxtest {

wire::UniqueFd listening_socket(const std::string& path, int backlog) {
  sockaddr_un address;
  std::string why;
  if (!wire::fill_address(path, address, why)) return {};
  wire::UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd || bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(fd.get(), backlog) != 0)
    return {};
  return fd;
}

}  // namespace qxtest
