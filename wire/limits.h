// The real time limits of the two ends of the socket, each with its variable. The tests set the
// variables to tens of milliseconds, so that none of them waits out seconds; nothing else should.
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

// The limit: its variable when that holds a number of milliseconds from 1 to the standard limit,
// else the standard one.
std::chrono::milliseconds limit(const TimeLimit& limit);
// "5 s", or "40 ms" below a whole second.
std::string in_words(std::chrono::milliseconds limit);

}  // namespace wire
