// qxsim's command line: serve, start and stop the simulator, and look at and handle the QX.
#pragma once

namespace qxsim {

// Exit codes: 0 done, 1 the command failed (told on standard error), 2 a usage error.
int cli_main(int argc, char* argv[]);

}  // namespace qxsim
