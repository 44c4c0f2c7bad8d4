// The PS/2 keyboard behind the QX, as the computer meets it through the QX: it answers the bytes
// the QX passes on to it as a keyboard answers commands, remembers what its LEDs show, and stops
// sending keys while the computer has it disabled.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ps2/ps2.h"
#include "qxsim/model/pace.h"
#include "qxsim/model/typist.h"

namespace qxsim {

class Keyboard;

// One command of the keyboard, with an exchange that shows how it answers: the bytes the computer
// sends and every byte the keyboard sends back. `qxsim --help` prints these, and the tests hold
// the keyboard to them.
struct KeyboardCommand {
  enum class Takes : uint8_t { nothing, operand, key_list };

  uint8_t byte;
  std::string_view name;
  Takes takes;
  std::string_view operand;  // what the bytes after it are
  std::string_view sent;     // the exchange, in hex: "F0 00"
  std::string_view answer;   // "FA FA 02"
  std::vector<OutByte> (Keyboard::*on_command)();
  std::vector<OutByte> (Keyboard::*on_operand)(uint8_t);

  std::vector<uint8_t> sent_bytes() const;
  std::vector<uint8_t> answer_bytes() const;
};

// Every command, in byte order. A byte that is none of them is answered with FE (resend).
std::span<const KeyboardCommand> keyboard_commands();
const KeyboardCommand* find_keyboard_command(uint8_t byte);

class Keyboard {
 public:
  // The scan code set a keyboard starts in, and the only one this keyboard types its keys in: it
  // takes set 1 or 3 when asked, and tells the set it took, but the QX and the programs read set 2.
  static constexpr uint8_t kDefaultScanCodeSet = 2;

  struct Answer {
    std::string meaning;         // of the byte received
    std::vector<OutByte> bytes;  // what the keyboard sends back
    // The command whose operand this byte should have been, dropped: another command came in its
    // place, or the operand did not come in time.
    std::optional<uint8_t> abandoned;
    bool resend_request = false;  // the keyboard asks for the byte again (FE)
  };

  // A byte from the computer at `now`: a command, or the operand of the command before it.
  Answer receive(uint8_t byte, Micros now);
  // Whether a byte arriving at `now` may be taken as an operand.
  bool expects_operand(Micros now) const;
  // Forgets a command whose operand has not come in time, and says which it was.
  std::optional<uint8_t> expire(Micros now);
  // The keyboard sent a key code of its own (what a resend request repeats).
  void sent(uint8_t byte) { last_sent_ = byte; }
  // False between F5 (disable) and F4 (enable) or a reset: the keyboard sends no keys.
  bool scanning() const { return scanning_; }

  uint8_t leds() const { return leds_; }
  void reset();

 private:
  friend std::span<const KeyboardCommand> keyboard_commands();
  std::vector<OutByte> ack();
  std::vector<OutByte> echo();
  std::vector<OutByte> identify();
  std::vector<OutByte> enable();
  std::vector<OutByte> disable();
  std::vector<OutByte> resend();
  std::vector<OutByte> power_on_reset();
  std::vector<OutByte> ack_operand(uint8_t operand);
  std::vector<OutByte> set_leds(uint8_t operand);
  std::vector<OutByte> scan_code_set(uint8_t operand);

  const KeyboardCommand* pending_ = nullptr;  // the command whose operand comes next
  Micros pending_since_{0};
  uint8_t leds_ = 0;
  bool scanning_ = true;
  uint8_t scan_code_set_ = kDefaultScanCodeSet;  // as F0 chose it
  uint8_t last_sent_ = ps2::kBatOk;  // after power-on a keyboard has sent its self-test result
};

}  // namespace qxsim
