/*
 * Connects to a QX simulator over a Unix socket and frames what is sent to it. Opening checks the
 * peer, asks for the line and, when another program holds it, waits in the simulator's queue for a
 * second answer; only a granted request yields a line object. From then on PC bytes and the user's
 * key actions share the one socket, told apart by the kind of their frames.
 */
#include "pc/socket_line.h"

#include <errno.h>
#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "pc/console.h"
#include "pc/line.h"
#include "wire/contract.h"
#include "wire/limits.h"
#include "wire/socket.h"

namespace pc {

namespace {

// How long the simulator may take to answer the request for the line.
constexpr int kAnswerMs = 3000;

}  // namespace

std::unique_ptr<SocketLine> SocketLine::open(const std::string& path,
                                             std::chrono::milliseconds wait, Outcome& outcome,
                                             std::string& why) {
  int error = 0;
  wire::UniqueFd fd = wire::connect_socket(path, error, why);
  if (!fd) {
    outcome =
        (error == ENOENT || error == ECONNREFUSED) ? Outcome::nobody_listening : Outcome::failed;
    return nullptr;
  }
  if (!wire::peer_allowed(fd.get(), why)) {
    outcome = Outcome::failed;
    return nullptr;
  }
  // Stands for every return below that sets no outcome of its own, such as a missing or garbled
  // answer.
  outcome = Outcome::failed;
  std::string answer;
  const bool waits = wait.count() > 0;
  if (!wire::send_all(fd.get(), wire::line_request(program_invocation_short_name, waits)) ||
      !wire::read_line(fd.get(), answer, kAnswerMs)) {
    why = "the simulator did not answer";
    return nullptr;
  }
  auto reply = wire::parse_answer(answer);
  if (reply && reply->ok && reply->queued) {
    notice("the QX line " + path + " is busy: " + reply->holder + " holds it; waiting up to " +
           wire::in_words(wait) + " for it to end (QX_WAIT=SECONDS sets how long)");
    // The simulator answers again when it is this program's turn; leaving the queue is closing.
    if (!wire::read_line(fd.get(), answer, static_cast<int>(wait.count()))) {
      outcome = Outcome::still_busy;
      why = reply->holder;
      return nullptr;
    }
    // The second answer goes through the same check as a first one, so a refusal after queueing is
    // still caught.
    reply = wire::parse_answer(answer);
  }
  if (!reply || !reply->ok) {
    why = reply ? reply->error : "garbled answer";
    if (why == wire::kBusy) {
      outcome = Outcome::busy;
      why = reply->holder.empty() ? "another program" : reply->holder;
    }
    return nullptr;
  }
  // A program killed where nothing could put the QX back left it so: the user is told what to do.
  if (!reply->left.empty())
    notice("the QX is not in normal operation: " + reply->left + "; " + kPutBack);
  // Set only now, since the exchange above waits for its answers; from here on receiving must not
  // wait. The flags already set are kept.
  fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) | O_NONBLOCK);
  outcome = Outcome::connected;
  return std::unique_ptr<SocketLine>(new SocketLine(fd.release(), path));
}

void SocketLine::send(uint8_t byte) {
  write_frames(wire::kFramePc, std::span<const uint8_t>(&byte, 1));
}

// False sends the keys straight to the BIOS, so it is returned only when there is no descriptor to
// write to.
bool SocketLine::press(std::span<const uint8_t> set2) {
  if (fd_ < 0) return false;
  write_frames(wire::kFrameKey, set2);
  return true;
}

void SocketLine::write_frames(char kind, std::span<const uint8_t> bytes) {
  if (fd_ < 0) return;
  std::string frames;
  wire::append_frames(kind, bytes, frames);
  if (!wire::send_all(fd_, frames)) lost(errno);
}

}  // namespace pc
