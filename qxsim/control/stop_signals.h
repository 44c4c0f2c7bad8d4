// The signals that end a qxsim command that runs until stopped (the simulator, the panel): blocked
// and read from a descriptor, so that the command ends through its own loop and first puts back
// what it changed (the socket, the port, the screen).
#pragma once

#include <signal.h>

#include <initializer_list>

#include "wire/unique_fd.h"

namespace qxsim {

// Blocks `signals` and returns a descriptor that reads them; none, with errno set, when it cannot.
// `old`, when given, gets the mask as it was, for the command to put back.
wire::UniqueFd stop_signals(std::initializer_list<int> signals, sigset_t* old = nullptr);

}  // namespace qxsim
