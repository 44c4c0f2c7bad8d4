// qxsim start: qxsim serve detached in the background.
#pragma once

#include "qxsim/daemon/server.h"

namespace qxsim {

// Returns once the simulator listens (0), or once it has failed and said why (1). The simulator
// runs on in its own session, with its standard streams on /dev/null.
int start_in_background(const ServeOptions& options);

}  // namespace qxsim
