// qxctl's command line, parsed and run on the test bench against the QX model; the arguments are
// split at each NUL.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/qxctl/bench.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size > 200) return 0;
  std::vector<std::string> args;
  std::string arg;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] != 0) {
      arg.push_back(static_cast<char>(data[i]));
    } else {
      args.push_back(arg);
      arg.clear();
    }
  }
  if (size > 0) args.push_back(arg);
  // A watch with no end would never return.
  for (const auto& word : args)
    if (word == "watch") return 0;
  qxbench::Harness bench;
  qxctltest::run_qxctl(bench, args);
  return 0;
}
