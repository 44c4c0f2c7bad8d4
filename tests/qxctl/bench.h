// qxctl on the test bench: a command line run on the virtual clock, its results and errors kept.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace qxctltest {

struct Outcome {
  int code = 0;
  int signal_number = 0;  // the signal that stopped the run, 0 for none
  std::string out;
  std::string err;
};

// The registers and the command byte the tests look for.
inline constexpr int kPortA = 5;
inline constexpr int kFreakL = 12;
inline constexpr int kFreakH = 13;
inline constexpr int kComStat = 16;
inline constexpr uint8_t kInputState = 0xA4;

// The wall clock of a run: this moment plus the bench's virtual time.
inline const std::chrono::system_clock::time_point kStartOfRun{std::chrono::seconds{1767323045}};

// Runs qxctl with `args` (after its name): parsed, then run on the bench as the process would run
// it, a stop taken as the process takes it.
Outcome run_qxctl(qxbench::Harness& bench, std::vector<std::string> args);

}  // namespace qxctltest
