// qxsim panel: the simulated QX's front panel, full screen in a terminal, redrawn whenever the
// simulator reports a change. A number and Enter turn that input on or off; q quits.
#pragma once

#include <string>

namespace qxsim {

// Shows the simulator on `socket` until q, a stop signal or the simulator's end. Returns the exit
// code: 0 after q, 1 when it cannot watch or the simulator went away, 128 + the signal's number
// after a signal. The terminal is left as it was found on every way out.
int run_panel(const std::string& socket);

}  // namespace qxsim
