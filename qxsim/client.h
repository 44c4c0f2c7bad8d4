// The qxsim control commands' side of the socket: one request, one answer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qxsim {

// Sends the command to the simulator on `socket` and prints what it answers: its output on
// standard output, or its error in one line on standard error. Returns the exit code, 0 or 1.
int run_remote(const std::string& socket, std::string_view command,
               const std::vector<std::string>& args);

}  // namespace qxsim
