// What qxsim panel shows of the QX, as the simulator sends it to a watcher: one line of JSON.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qxsim/model/device.h"

namespace qxsim {

struct View {
  int model = 0;
  std::string firmware;
  uint8_t com_stat = 0;
  std::string mode;  // what COM STAT makes of the key codes
  std::string aux1;  // pin levels, as qxsim status words them
  std::string aux2;
  uint8_t leds = 0;  // ps2::kLed* bits
  std::vector<int> active_inputs;
  bool keyboard_scanning = true;
  std::string faults;  // "none", or the faults that are on
  std::vector<std::string>
      trace;  // the latest line traffic, oldest first, as qxsim trace prints it
};

// The QX as it stands, with the last `trace_lines` lines of its traffic.
View view_of(const Device& device, std::size_t trace_lines);

// One line, ending in '\n'.
std::string view_line(const View& view);
// The view in one line (without its '\n'), or nothing when it is none.
std::optional<View> parse_view(std::string_view line);

}  // namespace qxsim
