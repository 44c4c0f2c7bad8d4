// The control commands of qxsim, as read from what was typed and carried to the simulator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "qxsim/model/faults.h"

namespace qxsim::control {

struct Reset {};
struct ShowStatus {};
struct Peek {
  int address;
  int count;
};
struct Poke {
  int address;
  std::vector<uint8_t> values;  // for address and those after it
};
struct ShowEeprom {};
struct SetEeprom {
  int index;
  uint8_t value;
};
struct SetInput {
  int input;
  bool active;
};
struct Type {
  std::string text;
};
struct Key {
  std::vector<uint8_t> set2;
};
struct SetFault {
  Fault fault;
  bool on;
  Garble garble;  // for the garble fault
};
// The trace, cut as asked; `follow` goes on with the traffic as it comes (the server's own).
struct ShowTrace {
  bool since_reset = false;
  std::optional<std::size_t> last;  // only the last N lines
  bool follow = false;
  bool times = false;              // each line after its time
  std::optional<std::string> vcd;  // instead, a waveform of the wires, for this file
};
struct Stop {};    // the server's own: it answers and ends
struct Settle {};  // the server's own: it answers once the QX has sent all it had

using Command = std::variant<Reset, ShowStatus, Peek, Poke, ShowEeprom, SetEeprom, SetInput, Type,
                             Key, SetFault, ShowTrace, Stop, Settle>;

using Args = std::vector<std::string>;

}  // namespace qxsim::control
