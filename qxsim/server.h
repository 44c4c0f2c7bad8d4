// qxsim serve: the simulated QX on a Unix socket, driven on the real clock.
#pragma once

#include <functional>
#include <string>

#include "qxsim/device.h"

namespace qxsim {

struct ServeOptions {
  std::string socket;  // absolute path
  Options device;
  bool announce = false;  // say on standard error where it serves (in the foreground)
};

// Serves until SIGINT, SIGTERM, SIGHUP or a stop command; `ready` is called once it listens.
// Returns the exit code: 0, or 1 after telling on standard error why it could not serve.
int serve(const ServeOptions& options, const std::function<void()>& ready);

}  // namespace qxsim
