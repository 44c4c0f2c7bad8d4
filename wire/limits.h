// The real time limits of the two ends of the socket, each with its variable, and the pace of the
// simulated QX. The tests set the variables (the limits to tens of milliseconds, so that none of
// them waits out seconds; the pace where the QX's own timing is not what they check); nothing else
// should.
#pragma once

#include <chrono>
#include <string>

namespace wire {

struct TimeLimit {
  const char* variable;  // in milliseconds
  std::chrono::milliseconds standard;
};

// A listener that takes no connection (its queue full) is given up on after this.
inline constexpr TimeLimit kConnectLimit{"QX_TEST_CONNECT_MS", std::chrono::seconds(5)};
// The simulator answers its commands at once; this only keeps a hung one from hanging its caller.
inline constexpr TimeLimit kAnswerLimit{"QX_TEST_ANSWER_MS", std::chrono::seconds(5)};
// A connection that asks nothing is let go after this.
inline constexpr TimeLimit kRequestLimit{"QX_TEST_REQUEST_MS", std::chrono::seconds(10)};
// A program waits this long for a simulator that is starting (its socket not there yet, or not
// listening yet) before it says none is listening.
inline constexpr TimeLimit kStartingLimit{"QX_TEST_STARTING_MS", std::chrono::milliseconds(1500)};

// The simulated world's time runs this many times as fast as the real clock: the simulator's QX
// (its line, its turnarounds and its own time limits, and with them the times of its trace and
// waveforms, which stay in the QX's time) and the PC's clock of the programs and qxctl (the
// controller's byte time, the time of day, every pause and time limit). The limits above stay real,
// and so does how often a watcher is shown the QX. Every relation between the two sides' timings is
// kept but for what the real clock adds: the hop across the socket, and a process that waits to be
// run, each take N times as long in the simulated time.
inline constexpr const char* kPaceVariable = "QX_TEST_PACE";
inline constexpr int kMaxPace = 100;

// The limit: its variable when that holds a number of milliseconds from 1 to the standard limit,
// else the standard one.
std::chrono::milliseconds limit(const TimeLimit& limit);
// The pace: its variable when that holds a whole number from 1 to kMaxPace, else 1.
int pace();
// "5 s", or "40 ms" below a whole second.
std::string in_words(std::chrono::milliseconds limit);

}  // namespace wire
