/*
 * Splits the PC's bytes into commands and operands and types the test's scripted answers. The
 * bench hands each sent byte to take(), which logs it, then runs a command's action and reply or
 * answers a completed RAM read. The two queries search that log.
 */
#include "scripted_qx.h"

#include <cstdio>

namespace inbits_test {

namespace {

constexpr uint8_t ram_write = 0xAD;
constexpr uint8_t ram_read = 0xAC;

// Bytes that follow a command byte: 0xAD takes an address and two nibbles, 0xAC an address.
int operands_of(uint8_t command) {
  if (command == ram_write) return 3;
  if (command == ram_read) return 1;
  return 0;
}

}  // namespace

ScriptedQx::ScriptedQx(qxbench::Harness& bench) : bench_(bench) {
  bench_.qx().set_silent(true);
  // The callback holds this, so the object must stay in place while the bench can send.
  bench_.on_sent([this](uint8_t byte) { take(byte); });
}

void ScriptedQx::take(uint8_t byte) {
  bool command = operands_due_ == 0;
  // Fetched before the push, which makes the current byte the last one.
  uint8_t previous = sent_.empty() ? 0 : sent_.back().byte;
  sent_.push_back({byte, bench_.now()});
  if (!command) {
    --operands_due_;
    if (previous == ram_read && operands_due_ == 0) {
      auto scripted = ram_replies_.find(byte);
      if (scripted != ram_replies_.end()) {
        bench_.qx_types(scripted->second);
      } else {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", bench_.qx().peek(byte));
        bench_.qx_types(hex);
      }
    }
    return;
  }
  // Recorded before the action runs, so its count starts at 1; the action can still set the reply
  // looked up below.
  commands_.push_back(sent_.size() - 1);
  operands_due_ = operands_of(byte);
  if (auto action = actions_.find(byte); action != actions_.end())
    action->second(static_cast<int>(times_of(byte).size()));
  auto scripted = replies_.find(byte);
  if (scripted == replies_.end()) return;
  const Reply& reply = scripted->second;
  if (reply.delay == 0us)
    bench_.qx_types(reply.text);
  else
    bench_.at(bench_.now() + reply.delay, [this, text = reply.text] { bench_.qx_types(text); });
}

std::vector<Micros> ScriptedQx::times_of(uint8_t byte) const {
  std::vector<Micros> times;
  for (size_t at : commands_)
    if (sent_[at].byte == byte) times.push_back(sent_[at].when);
  return times;
}

std::vector<uint8_t> ScriptedQx::writes_to(uint8_t address) const {
  std::vector<uint8_t> values;
  for (size_t at : commands_) {
    // A write still short of operands is skipped.
    if (sent_[at].byte != ram_write || at + 3 >= sent_.size() || sent_[at + 1].byte != address)
      continue;
    // Nibbles 0x03 and 0x02 give 0x32, or 50.
    values.push_back(static_cast<uint8_t>(sent_[at + 2].byte << 4 | sent_[at + 3].byte));
  }
  return values;
}

}  // namespace inbits_test
