// The qxsim control commands' side of the socket: one request, one answer.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wire/contract.h"
#include "wire/unique_fd.h"

namespace qxsim {

// A connection to the simulator on `socket`, or none with `why` saying in words what to do.
wire::UniqueFd connect_simulator(const std::string& socket, std::string& why);

// Sends the command and returns the simulator's answer, or nothing with `why` set when there is
// none.
std::optional<wire::Answer> ask(const std::string& socket, std::string_view command,
                                const std::vector<std::string>& args, std::string& why);

// Sends the command to the simulator on `socket` and prints what it answers: its output on
// standard output, or its error in one line on standard error. Returns the exit code, 0 or 1.
int run_remote(const std::string& socket, std::string_view command,
               const std::vector<std::string>& args);

}  // namespace qxsim
