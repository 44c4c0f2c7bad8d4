// The QX's own commands: the bytes it claims on the line instead of passing them to the keyboard.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "qxsim/model/device.h"

namespace qxsim {

struct Command {
  uint8_t byte;
  std::string_view name;
  int operand_count;
  std::array<std::string_view, 3> operands;  // what each operand is, for the trace
  // Carries the command out once its operands are in, at `now` (after the ACK of the last byte
  // has been queued). Returns a note for the trace of the last byte, or nothing.
  std::string (Device::*run)(std::span<const uint8_t> operands, Micros now);
  // The shape of the reply it types, for a reader of the line: "##" for two hex digits, else what
  // it begins and ends with around a '*'; empty when it types none.
  std::string_view reply = {};
};

// Whether `text`, typed in answer to `command`, is its whole reply.
bool reply_complete(const Command& command, std::string_view text);

// What the trace says of the QX's ACK of each byte it takes.
inline constexpr std::string_view kQxAck = "ACK";

// What the trace says of a command's operand, and of what a RAM command did or found.
std::string operand_meaning(const Command& command, std::size_t index, uint8_t byte);
std::string ram_written(int address, uint8_t value);
std::string ram_holds(int address, uint8_t value);
// A RAM write's value from its two nibble bytes (a nibble above 0F keeps its low four bits).
uint8_t from_nibbles(uint8_t high, uint8_t low);

}  // namespace qxsim
