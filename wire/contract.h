// How programs and qxsim's commands meet the simulator on its Unix socket.
//
// A client connects and sends one line of JSON:
//   {"line": true}                                 to hold the keyboard line, or
//   {"command": "peek", "args": ["29", "2"]}       to run one control command, or
//   {"watch": true}                                to watch the QX (qxsim panel).
// The server answers one line of JSON, {"ok": true} or {"ok": false, "error": "..."}; a control
// answer also carries "output", the text the command prints, and the connection then closes. A
// trace, which may be of any size, is answered {"ok": true, "stream": true, "follow": ...} and
// its text follows as it is, until the connection closes (never, while following).
// Only one client holds the line at a time. A line request names the program that asks,
//   {"line": true, "program": "memview", "wait": true},
// and one that finds the line held is answered {"ok": false, "error": "busy", "holder": "..."}
// at once, or, when it asked to wait, {"ok": true, "queued": true, "holder": "..."} and later
// {"ok": true} once the line is its turn, the waiting clients in the order they asked. The holder
// is told as "memview (pid 4242)". The answer that hands over the line carries "left" when the QX
// is not in normal operation: "COM STAT 10 (...), set by codeshow (pid 4242)".
// A watcher is answered {"ok": true} and then sent one line of JSON, a view of the QX (see
// qxsim/control/view.h), at once and again whenever the QX has changed, a few times a second at
// most.
//
// On a held line the client sends frames of [kind][length][bytes]:
//   kind 'P': bytes the PC puts on the line, one frame per byte, as the 8042 sends them;
//   kind 'K': the set-2 bytes of one key action of the user, pressed on the keyboard behind the QX.
// The server sends the bytes the QX puts on the line towards the PC, unframed, in order; the bytes
// of one key action are written together.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wire {

inline constexpr char kFramePc = 'P';
inline constexpr char kFrameKey = 'K';
inline constexpr const char* kBusy = "busy";
// The most bytes one frame carries; longer runs go out in several frames.
inline constexpr std::size_t kFrameMax = 255;

// ---- Handshake: one request line, one answer line.

struct Request {
  bool line = false;   // asks to hold the line
  bool watch = false;  // asks to watch; else a control command
  std::string command;
  std::vector<std::string> args;
  std::string program;  // for the line: who asks
  bool wait = false;    // for the line: waits its turn when it is held
};

std::string line_request(std::string_view program = {}, bool wait = false);
std::string watch_request();
std::string command_request(std::string_view command, const std::vector<std::string>& args);
// The request in one line (without its '\n'), or nothing when it is not one.
std::optional<Request> parse_request(std::string_view line);

struct Answer {
  bool ok = false;
  std::string error;    // when not ok
  std::string output;   // a control command's printed text
  bool stream = false;  // the text follows the answer line, until the connection closes
  bool follow = false;  // a stream that goes on as the traffic comes
  bool queued = false;  // the line is held: this client waits its turn, and is told when it comes
  std::string holder;   // who holds the line, for busy and queued
  std::string left;     // the QX's state when the line is handed over, if it is not normal
};

std::string line_held_answer(std::string_view left = {});
std::string line_queued_answer(std::string_view holder);
std::string busy_answer(std::string_view holder);
std::string output_answer(std::string_view output);
std::string error_answer(std::string_view error);
std::string stream_answer(bool follow);
// The answer in one line (without its '\n'), or nothing when it is garbled.
std::optional<Answer> parse_answer(std::string_view line);

// ---- Frames of a held line.

// Appends `bytes` as frames of `kind`, kFrameMax bytes at most each.
void append_frames(char kind, std::span<const uint8_t> bytes, std::string& out);

// Takes every whole frame from the front of `in`, handing each to `take`, and leaves a partial one
// for later. False on a frame of unknown kind: the peer speaks something else.
bool take_frames(std::string& in,
                 const std::function<void(char kind, std::span<const uint8_t>)>& take);

}  // namespace wire
