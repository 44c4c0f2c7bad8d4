/*
 * Makes signals readable from a descriptor, blocking them first because an unblocked one would
 * still take its usual action.
 */
#include "qxsim/control/stop_signals.h"

#include <sys/signalfd.h>

namespace qxsim {

wire::UniqueFd stop_signals(std::initializer_list<int> signals, sigset_t* old) {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : signals) sigaddset(&set, signal);
  sigprocmask(SIG_BLOCK, &set, old);
  return wire::UniqueFd(signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK));
}

}  // namespace qxsim
