/*
 * Prints the reason by its length, as a string_view need not end in a null.
 */
#include "qxsim/control/report.h"

#include <cstdio>

namespace qxsim {

int fail(std::string_view why) {
  std::fprintf(stderr, "qxsim: %.*s\n", static_cast<int>(why.size()), why.data());
  return 1;
}

}  // namespace qxsim
