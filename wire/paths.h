// Where the simulator's socket is: the per-user default, the one QX_LINE names, and the private
// folder that holds it.
#pragma once

#include <string>

namespace wire {

// $XDG_RUNTIME_DIR/qxsim/line, or /tmp/qxsim-$UID/line without XDG_RUNTIME_DIR.
std::string default_socket_path();

// The per-user socket of the simulator behind a kernel port whose serio_raw node is `node`
// (qxsim serve --userio): $XDG_RUNTIME_DIR/qxsim/serio_raw1 for /dev/serio_raw1.
std::string node_socket_path(const std::string& node);

// The socket named by QX_LINE when that is a socket path; for a device node, the socket of the
// simulator behind it if there is one; else the per-user default. Used by the qxsim commands when
// no --socket is given.
std::string socket_from_environment();

// Makes the folder that holds the per-user socket, mode 0700, if it is missing. False, with `why`
// set, when it cannot be made or is not the user's own.
bool make_private_folder(const std::string& socket_path, std::string& why);

}  // namespace wire
