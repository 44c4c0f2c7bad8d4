// How programs and qxsim's commands meet the simulator on its Unix socket.
//
// A client connects and sends one line of JSON:
//   {"line": true}                                 to hold the keyboard line, or
//   {"command": "peek", "args": ["29", "2"]}       to run one control command.
// The server answers one line of JSON, {"ok": true} or {"ok": false, "error": "..."}; a control
// answer also carries "output", the text the command prints, and the connection then closes.
// Only one client holds the line at a time; another is answered {"ok": false, "error": "busy"}.
//
// On a held line the client sends frames of [kind][length][bytes]:
//   kind 'P': bytes the PC puts on the line, one frame per byte, as the 8042 sends them;
//   kind 'K': the set-2 bytes of one key action of the user, pressed on the keyboard behind the QX.
// The server sends the bytes the QX puts on the line towards the PC, unframed, in order; the bytes
// of one key action are written together.
#pragma once

#include <cstdint>
#include <string>

namespace qxsim {

inline constexpr char kFramePc = 'P';
inline constexpr char kFrameKey = 'K';
inline constexpr const char* kBusy = "busy";

// $XDG_RUNTIME_DIR/qxsim/line, or /tmp/qxsim-$UID/line without XDG_RUNTIME_DIR.
std::string default_socket_path();

// The socket named by QX_LINE when that is a socket path, else the per-user default. Used by the
// qxsim commands when no --socket is given.
std::string socket_from_environment();

// Makes the folder that holds the per-user socket, mode 0700, if it is missing. False, with `why`
// set, when it cannot be made or is not the user's own.
bool make_private_folder(const std::string& socket_path, std::string& why);

}  // namespace qxsim
