// A QX on the test bench whose typed replies the test writes: the model still takes every byte
// (RAM writes land in its RAM) but types nothing of its own. RAM reads are answered from its RAM,
// as the QX would, unless the test gives an answer for the address.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace inbits_test {

using namespace std::chrono_literals;
using Micros = std::chrono::microseconds;

inline constexpr int com_stat = 16;

struct Sent {
  uint8_t byte;
  Micros when;
};

class ScriptedQx {
 public:
  explicit ScriptedQx(qxbench::Harness& bench);

  // The reply typed after `command`, starting `delay` after it.
  void reply(uint8_t command, std::string text, Micros delay = 0us) {
    replies_[command] = {std::move(text), delay};
  }
  // Runs `action` each time `command` goes out, with how many times it has so far.
  void on_command(uint8_t command, std::function<void(int count)> action) {
    actions_[command] = std::move(action);
  }
  // The answer typed to every RAM read of `address`, in place of its value.
  void ram_reply(uint8_t address, std::string text) { ram_replies_[address] = std::move(text); }

  // Every byte the PC put on the line, with the time it went out.
  const std::vector<Sent>& sent() const { return sent_; }
  // The times at which `byte` went out as a command (not as an operand of a RAM command).
  std::vector<Micros> times_of(uint8_t byte) const;
  // The values written to `address` by RAM writes, in order.
  std::vector<uint8_t> writes_to(uint8_t address) const;

 private:
  void take(uint8_t byte);

  qxbench::Harness& bench_;
  struct Reply {
    std::string text;
    Micros delay;
  };
  std::map<uint8_t, Reply> replies_;
  std::map<uint8_t, std::string> ram_replies_;
  std::map<uint8_t, std::function<void(int)>> actions_;
  std::vector<Sent> sent_;
  std::vector<size_t> commands_;  // where in sent_ each command byte is
  int operands_due_ = 0;          // bytes still to come of the RAM command in progress
};

}  // namespace inbits_test
