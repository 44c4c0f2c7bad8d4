// qxsim serve: the simulated QX on a Unix socket, driven on the real clock.
#pragma once

#include <functional>
#include <string>

#include "qxsim/model/device.h"

namespace qxsim {

struct ServeOptions {
  std::string socket;  // absolute path
  Options device;
  bool announce = false;  // say on standard error where it serves (in the foreground)
  // Serve the QX on a kernel serio port (/dev/userio) instead of on the socket's line; the
  // socket, by default the node's own per-user one, takes the commands only.
  bool userio = false;
  bool translated = false;  // the port's type is 06, with the 8042's translation to set 1
};

// Serves until SIGINT, SIGTERM, SIGHUP or a stop command; `ready` is called once it listens. On a
// kernel port it prints serio_raw's node on standard output first.
// Returns the exit code: 0, or 1 after telling on standard error why it could not serve.
int serve(const ServeOptions& options, const std::function<void()>& ready);

}  // namespace qxsim
