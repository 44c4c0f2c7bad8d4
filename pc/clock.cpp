/*
 * Gives the time of day and bounded waits from two kinds of clock. SystemClock follows the
 * machine's clocks, sped up by pace_, and its wait sleeps on descriptors; VirtualClock does not
 * sleep, its wait moves now_ forward instead. Bounds and results are in the clock's own time, so
 * only SystemClock::wait converts to real time.
 */
#include "pc/clock.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <vector>

#include "wire/limits.h"

namespace pc {

namespace {

constexpr Micros kDay = std::chrono::hours(24);
constexpr Micros kHundredth{10000};

// Takes less than a day, or the hours pass 23. 3661230000 microseconds are 366123 hundredths,
// which gives 1 h, 1 min, 1 s and 23 hundredths.
TimeOfDay split(Micros since_midnight) {
  auto hundredths = since_midnight.count() / 10000;
  return TimeOfDay{static_cast<int>(hundredths / 360000), static_cast<int>(hundredths / 6000 % 60),
                   static_cast<int>(hundredths / 100 % 60), static_cast<int>(hundredths % 100)};
}

}  // namespace

SystemClock::SystemClock() : pace_(wire::pace()) {}

// Only the time since the start is multiplied: at pace 10, 2 s after the start reads as 20 s after
// it.
Micros SystemClock::now() {
  auto since_start = std::chrono::steady_clock::now() - steady_start_;
  return std::chrono::duration_cast<Micros>(steady_start_.time_since_epoch() + since_start * pace_);
}

std::chrono::system_clock::time_point SystemClock::wall() const {
  // At pace 1 the system clock is read afresh, so changes made to it while the program runs are
  // followed.
  if (pace_ == 1) return std::chrono::system_clock::now();
  auto since_start = std::chrono::steady_clock::now() - steady_start_;
  return wall_start_ +
         std::chrono::duration_cast<std::chrono::system_clock::duration>(since_start * pace_);
}

TimeOfDay SystemClock::time_of_day() {
  auto wall = this->wall();
  std::time_t seconds = std::chrono::system_clock::to_time_t(wall);
  std::tm local{};
  localtime_r(&seconds, &local);
  auto fraction =
      std::chrono::duration_cast<Micros>(wall.time_since_epoch()) % std::chrono::seconds(1);
  return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec,
                   static_cast<int>(fraction.count() / 10000)};
}

Micros SystemClock::until_next_hundredth() {
  auto since_epoch = std::chrono::duration_cast<Micros>(wall().time_since_epoch());
  // Never zero: at 12345 microseconds 7655 are left, and exactly on a hundredth the full 10000.
  return kHundredth - since_epoch % kHundredth;
}

// False only when the time ran out. At pace 10 a bound of 25 microseconds becomes 3 real ones.
bool SystemClock::wait(std::span<const int> fds, Micros bound) {
  std::vector<pollfd> watched;
  for (int fd : fds) watched.push_back(pollfd{fd, POLLIN, 0});
  // In real time, rounded up: a wait that ends before what it waited for only waits again.
  if (bound != kForever) bound = (bound + Micros{pace_ - 1}) / pace_;
  timespec timeout{static_cast<time_t>(bound.count() / 1000000),
                   static_cast<long>(bound.count() % 1000000 * 1000)};
  // An interrupted wait simply ends early: every caller polls again.
  return ppoll(watched.data(), watched.size(), bound == kForever ? nullptr : &timeout, nullptr) !=
         0;
}

VirtualClock::VirtualClock(TimeOfDay start)
    : day_start_(std::chrono::hours(start.hours) + std::chrono::minutes(start.minutes) +
                 std::chrono::seconds(start.seconds) +
                 std::chrono::milliseconds(start.hundredths * 10)) {}

// The remainder wraps at midnight: 2 s after a start at 23:59:59 it is 00:00:01.
TimeOfDay VirtualClock::time_of_day() { return split((day_start_ + now_) % kDay); }

Micros VirtualClock::until_next_hundredth() {
  return kHundredth - (day_start_ + now_) % kHundredth;
}

bool VirtualClock::wait(std::span<const int>, Micros bound) {
  // One call moves the time by at most kStep, so a longer wait takes repeated calls.
  now_ += std::min(bound, kStep);
  return true;  // the bench's line has no descriptor to watch
}

}  // namespace pc
