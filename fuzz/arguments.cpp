// A program's command line (MEMPOKE, INBITS or LEVELSET, one target each: each program has its own
// globals), run on the test bench against the QX model; the arguments are split at each NUL.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "split_arguments.h"
#include "tests/support/harness.h"

// The program's entry point: each of the three programs' headers declares its NAME_main.
int QX_FUZZ_PROGRAM_MAIN(int argc, char* argv[]);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size > 200) return 0;
  std::vector<std::string> args = split_arguments(data, size);
  args.insert(args.begin(), QX_FUZZ_PROGRAM_NAME);
  qxbench::Harness bench;
  bench.run(QX_FUZZ_PROGRAM_MAIN, args);
  return 0;
}
