// The PS/2 keyboard behind the QX, as the computer meets it through the QX: it answers the bytes
// the QX passes on to it as a keyboard answers commands, and remembers what its LEDs show.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ps2/ps2.h"
#include "qxsim/pace.h"
#include "qxsim/typist.h"

namespace qxsim {

struct KeyboardCommand;

class Keyboard {
 public:
  struct Answer {
    std::string meaning;         // of the byte received
    std::vector<OutByte> bytes;  // what the keyboard sends back
  };

  // A byte from the computer at `now`: a command, or the operand of the command before it.
  Answer receive(uint8_t byte, Micros now);
  // Whether a byte arriving at `now` is taken as an operand.
  bool expects_operand(Micros now) const;
  // The keyboard sent a key code of its own (what a resend request repeats).
  void sent(uint8_t byte) { last_sent_ = byte; }

  uint8_t leds() const { return leds_; }
  void reset();

 private:
  friend struct KeyboardCommand;
  std::vector<OutByte> ack();
  std::vector<OutByte> echo();
  std::vector<OutByte> identify();
  std::vector<OutByte> resend();
  std::vector<OutByte> power_on_reset();
  std::vector<OutByte> ack_operand(uint8_t operand);
  std::vector<OutByte> set_leds(uint8_t operand);

  const KeyboardCommand* pending_ = nullptr;  // the command whose operand comes next
  Micros pending_since_{0};
  uint8_t leds_ = 0;
  uint8_t last_sent_ = ps2::kBatOk;  // after power-on a keyboard has sent its self-test result
};

}  // namespace qxsim
