// The control commands of qxsim (peek, poke, status, ...): checked where they are typed, so that a
// bad number never reaches the simulator, and checked again where they run, on the simulator's
// model, since the socket may bring anything.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ps2/ps2.h"
#include "qxsim/device.h"

namespace qxsim::control {

struct Reset {};
struct ShowStatus {};
struct Peek {
  int address;
  int count;
};
struct Poke {
  int address;
  uint8_t value;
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
};
struct Stop {};  // the server's own: it answers and ends

using Command = std::variant<Reset, ShowStatus, Peek, Poke, ShowEeprom, SetEeprom, SetInput, Type,
                             Key, SetFault, ShowTrace, Stop>;

// The command `name` with its arguments as typed after it, or a one-line reason why not.
std::variant<Command, std::string> parse(std::string_view name,
                                         const std::vector<std::string>& args);

struct Outcome {
  bool ok = true;
  std::string output;  // what the command prints
  std::string error;   // one line, when !ok
};

// Runs a command on the QX at `now`. Stop does nothing here.
Outcome execute(Device& device, const Command& command, Micros now);

// The key an EEPROM key code stands for (bit 7 set: the key's code follows an E0 prefix), or none.
const ps2::Key* eeprom_key(uint8_t code);

// Pieces of `qxsim status`, which qxsim panel shows too.
std::string com_stat_mode(uint8_t com_stat);   // "key codes passed through", "HEXALL: ..."
std::string aux1_level(const Status& status);  // "low", "high"
std::string aux2_level(const Status& status);  // "low", "high impedance"
std::string led_names(uint8_t leds);           // "Num Caps Scroll", "off"

// The QX's trace as `qxsim trace` prints it: "> AD RAM write", "* reset".
std::string format_trace(std::span<const TraceLine> trace);
// The first line `trace` shows of the device's trace (as numbered by Device::trace_begin).
std::size_t trace_start(const Device& device, const ShowTrace& trace);

}  // namespace qxsim::control
