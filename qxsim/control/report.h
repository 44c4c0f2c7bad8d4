// How qxsim tells its user that a command failed. Code below the commands returns a failure and
// the reason in words; the command says it once, here, and ends with exit status 1.
#pragma once

#include <string_view>

namespace qxsim {

// Prints "qxsim: WHY" on standard error; returns 1, the exit status of a failed command.
int fail(std::string_view why);

}  // namespace qxsim
