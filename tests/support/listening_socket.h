// A Unix socket listening at a path, for tests that play a simulator (or one that misbehaves).
#pragma once

#include <string>

#include "wire/unique_fd.h"

namespace qxtest {

// Bound to `path` and listening with room for `backlog` waiting connections; invalid on failure.
wire::UniqueFd listening_socket(const std::string& path, int backlog);

}  // namespace qxtest
