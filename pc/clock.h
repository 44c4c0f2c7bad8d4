// The PC's clock: a monotonic count for the machine's own timing, the local time of day for the
// programs, and the one place where the machine waits.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>

namespace pc {

using Micros = std::chrono::microseconds;

struct TimeOfDay {
  int hours;
  int minutes;
  int seconds;
  int hundredths;
};

class Clock {
 public:
  static constexpr Micros kForever = Micros::max();
  virtual ~Clock() = default;
  virtual Micros now() = 0;  // monotonic
  virtual TimeOfDay time_of_day() = 0;
  // How long until the time of day reaches its next hundredth.
  virtual Micros until_next_hundredth() = 0;
  // Waits until one of `fds` is readable or `bound` has passed, whichever comes first (kForever:
  // no deadline). False when it is sure nothing became readable.
  virtual bool wait(std::span<const int> fds, Micros bound) = 0;
};

// The system clock: local time of day, waiting with ppoll. At a test's faster pace (QX_TEST_PACE,
// wire/limits.h) it runs that many times as fast from the time of day it was made at, as the
// simulated QX does at the same pace, so that every relation between their timings is kept.
class SystemClock final : public Clock {
 public:
  SystemClock();
  Micros now() override;
  TimeOfDay time_of_day() override;
  Micros until_next_hundredth() override;
  bool wait(std::span<const int> fds, Micros bound) override;

 private:
  std::chrono::system_clock::time_point wall() const;

  int pace_;
  std::chrono::steady_clock::time_point steady_start_ = std::chrono::steady_clock::now();
  std::chrono::system_clock::time_point wall_start_ = std::chrono::system_clock::now();
};

// A clock that moves only when waited on. Tests run the PC model on it, so time limits, pauses and
// midnight are exact and instant. A real wait ends early when the line brings something; this one
// cannot know, so it moves in small steps instead of the whole bound.
class VirtualClock final : public Clock {
 public:
  static constexpr Micros kStep{500};

  explicit VirtualClock(TimeOfDay start);
  Micros now() override { return now_; }
  TimeOfDay time_of_day() override;
  Micros until_next_hundredth() override;
  bool wait(std::span<const int> fds, Micros bound) override;
  void advance(Micros by) { now_ += by; }

 private:
  Micros day_start_;  // time of day at now() == 0
  Micros now_{0};
};

}  // namespace pc
