/*
 * Reads the test variables through number_in, where 0 stands for "nothing usable" since no
 * accepted number is below 1, and falls back to the standard value.
 */
#include "wire/limits.h"

#include <cstdlib>
#include <string_view>

namespace wire {

namespace {

// The whole number from 1 to `most` that the variable holds, if it holds one.
long long number_in(const char* variable, long long most) {
  const char* set = std::getenv(variable);
  if (set == nullptr || *set == '\0') return 0;
  char* end = nullptr;
  long long n = std::strtoll(set, &end, 10);
  // "40" is taken; "40ms" stops at the m and is refused, and a number too large for long long
  // comes back as its maximum, above `most`.
  if (*end != '\0' || n < 1 || n > most) return 0;
  return n;
}

}  // namespace

std::chrono::milliseconds limit(const TimeLimit& limit) {
  long long ms = number_in(limit.variable, limit.standard.count());
  return ms == 0 ? limit.standard : std::chrono::milliseconds(ms);
}

int pace() {
  long long pace = number_in(kPaceVariable, kMaxPace);
  return pace == 0 ? 1 : static_cast<int>(pace);
}

std::string in_words(std::chrono::milliseconds limit) {
  if (limit.count() % 1000 == 0) return std::to_string(limit.count() / 1000) + " s";
  return std::to_string(limit.count()) + " ms";
}

}  // namespace wire
