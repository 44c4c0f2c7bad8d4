// The Unix socket under the contract: its address, connecting, who is at the other end, and
// writing and reading whole messages.
#pragma once

#include <sys/types.h>
#include <sys/un.h>

#include <string>
#include <string_view>

#include "wire/unique_fd.h"

namespace wire {

// The address of the socket at `path`. False, with `why` set, when the path does not fit.
bool fill_address(const std::string& path, sockaddr_un& address, std::string& why);

// A connected stream socket, or none with `error` set to errno (ENAMETOOLONG when the path does
// not fit; ENOENT or ECONNREFUSED when nobody listens there; EAGAIN when the listener takes no
// connection within kConnectLimit, wire/limits.h) and `why` saying so in words.
UniqueFd connect_socket(const std::string& path, int& error, std::string& why);

// Whoever is at the other end hears the user's keys or drives the user's line: only the user's
// own processes and root's may. `uid` gets the peer's user when it can be had.
bool peer_allowed(int fd, uid_t* uid = nullptr);
// The same, with `why` saying whose it is when it is not allowed: "it is run by another user (uid
// 1001), not by you".
bool peer_allowed(int fd, std::string& why);

// The process at the other end, or 0 when it cannot be had.
pid_t peer_process(int fd);

// Writes all of `bytes`, also to a non-blocking socket (waiting for room), never raising SIGPIPE.
// False when the far end is gone; errno says why.
bool send_all(int fd, std::string_view bytes);

// Reads one line, without its '\n', byte by byte so that nothing behind it is taken. False when
// none comes within `wait_ms` or the line runs past `max` bytes.
bool read_line(int fd, std::string& line, int wait_ms, std::size_t max = 4096);

}  // namespace wire
