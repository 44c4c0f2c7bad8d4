// A PC's end of the line for the QX model: it puts bytes on the line at chosen times, collects what
// comes back with the time it arrived, and reads typed keys back as characters.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "qxsim/model/device.h"

namespace qxsim::test {

using namespace std::chrono_literals;

struct Arrival {
  Micros at;
  uint8_t byte;
  bool operator==(const Arrival&) const = default;
};

class Bench {
 public:
  explicit Bench(Options options = {}) : qx(options) {}

  // Each byte as a PC that waits for the ACK sends it: on the line, then up to 60 ms for an FA.
  void send(std::vector<uint8_t> bytes);
  // Each byte `gap` after the one before, not waiting for anything.
  void send_paced(std::vector<uint8_t> bytes, Micros gap);
  // Takes everything the QX sends until `until` (or, by default, until it has nothing left).
  void run(Micros until = Micros::max());

  // What arrived, without the ACKs, read as typed characters: make codes of keys that type a
  // character, Shift applied.
  std::string typed() const;
  std::vector<uint8_t> bytes() const;
  // Arrival times of the ACKs (FA).
  std::vector<Micros> ack_times() const;
  void forget() { arrived.clear(); }

  Device qx;
  Micros now{0};
  std::vector<Arrival> arrived;
};

}  // namespace qxsim::test
