#include "wire/limits.h"

#include <cstdlib>
#include <string_view>

namespace wire {

std::chrono::milliseconds limit(const TimeLimit& limit) {
  const char* set = std::getenv(limit.variable);
  if (set == nullptr || *set == '\0') return limit.standard;
  char* end = nullptr;
  long long ms = std::strtoll(set, &end, 10);
  if (*end != '\0' || ms < 1 || ms > limit.standard.count()) return limit.standard;
  return std::chrono::milliseconds(ms);
}

std::string in_words(std::chrono::milliseconds limit) {
  if (limit.count() % 1000 == 0) return std::to_string(limit.count() / 1000) + " s";
  return std::to_string(limit.count()) + " ms";
}

}  // namespace wire
