// Waiting in a test for what it needs to see, never for a time it guesses: one limit for every
// wait, generous enough for a machine that runs the whole suite twice at once.
#pragma once

#include <chrono>
#include <thread>

namespace qxtest {

inline constexpr std::chrono::seconds kWaitLimit{20};

// Tries `condition` every millisecond until it holds; false when it still does not after
// kWaitLimit.
template <class Condition>
bool wait_until(Condition condition) {
  auto end = std::chrono::steady_clock::now() + kWaitLimit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace qxtest
