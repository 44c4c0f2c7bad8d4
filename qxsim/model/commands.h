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
};

}  // namespace qxsim
