// qxctl's command line, parsed and run on the test bench against the QX model; the arguments are
// split at each NUL.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "split_arguments.h"
#include "tests/qxctl/bench.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size > 200) return 0;
  const std::vector<std::string> args = split_arguments(data, size);
  // A watch with no end would never return.
  for (const auto& word : args)
    if (word == "watch") return 0;
  qxbench::Harness bench;
  qxctltest::run_qxctl(bench, args);
  return 0;
}
