// A program's command line (MEMPOKE, INBITS or LEVELSET, one target each: each program has its own
// globals), run on the test bench against the QX model; the arguments are split at each NUL.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/harness.h"

// The program's entry point: each of the three programs' headers declares its NAME_main.
int QX_FUZZ_PROGRAM_MAIN(int argc, char* argv[]);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size > 200) return 0;
  std::vector<std::string> args{QX_FUZZ_PROGRAM_NAME};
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
  qxbench::Harness bench;
  bench.run(QX_FUZZ_PROGRAM_MAIN, args);
  return 0;
}
