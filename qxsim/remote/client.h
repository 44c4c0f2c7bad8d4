// The simulator's clients' side of the socket: a request, and the simulator's answer.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wire/contract.h"
#include "wire/unique_fd.h"

namespace qxsim {

// A request the simulator has answered: the answer's first line, and what came after it.
struct Exchange {
  wire::UniqueFd fd;
  wire::Answer answer;
  std::string rest;
};

// Connects to the simulator on `socket`, sends `request` (a line of wire/contract.h) and reads the
// first line of its answer. Nothing, with `why` saying in words what is wrong or what to do, when
// there is no answer.
std::optional<Exchange> exchange(const std::string& socket, const std::string& request,
                                 std::string& why);

// Sends the command and returns the simulator's answer, or nothing with `why` set when there is
// none.
std::optional<wire::Answer> ask(const std::string& socket, std::string_view command,
                                const std::vector<std::string>& args, std::string& why);

// Sends the command to the simulator on `socket` and prints what it answers: its output on `out`
// (standard output), or its error in one line on standard error. Returns the exit code, 0 or 1.
int run_remote(const std::string& socket, std::string_view command,
               const std::vector<std::string>& args, std::FILE* out = stdout);

}  // namespace qxsim
