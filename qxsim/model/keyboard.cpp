#include "qxsim/model/keyboard.h"

#include <algorithm>
#include <utility>

#include "ps2/ps2.h"
#include "qxsim/model/trace.h"

namespace qxsim {

namespace {

using Takes = KeyboardCommand::Takes;

OutByte keyboard_byte(uint8_t byte, std::string_view meaning) {
  return {byte, std::string(meaning) + " (keyboard)", true};
}

}  // namespace

// A PS/2 keyboard in scan code set 2. F7 to FD set how keys of set 3 repeat; this keyboard
// acknowledges them (and the key codes after FB, FC and FD) as keyboards do, and goes on as it was.
std::span<const KeyboardCommand> keyboard_commands() {
  using K = Keyboard;
  static const KeyboardCommand kTable[] = {
      {ps2::kSetLeds, "set LEDs", Takes::operand, "LED byte", "ED 07", "FA FA", &K::ack,
       &K::set_leds},
      {ps2::kEcho, "echo", Takes::nothing, {}, "EE", "EE", &K::echo, nullptr},
      {0xF0, "scan code set", Takes::operand, "set byte", "F0 00", "FA FA 02", &K::ack,
       &K::scan_code_set},
      {0xF2, "identify", Takes::nothing, {}, "F2", "FA AB 83", &K::identify, nullptr},
      {0xF3, "typematic rate", Takes::operand, "typematic byte", "F3 20", "FA FA", &K::ack,
       &K::ack_operand},
      {0xF4, "enable", Takes::nothing, {}, "F4", "FA", &K::enable, nullptr},
      {0xF5, "disable", Takes::nothing, {}, "F5", "FA", &K::disable, nullptr},
      {0xF6, "set defaults", Takes::nothing, {}, "F6", "FA", &K::ack, nullptr},
      {0xF7, "all keys typematic", Takes::nothing, {}, "F7", "FA", &K::ack, nullptr},
      {0xF8, "all keys make/break", Takes::nothing, {}, "F8", "FA", &K::ack, nullptr},
      {0xF9, "all keys make", Takes::nothing, {}, "F9", "FA", &K::ack, nullptr},
      {0xFA, "all keys typematic/make/break", Takes::nothing, {}, "FA", "FA", &K::ack, nullptr},
      {0xFB, "keys typematic", Takes::key_list, "key", "FB 1C 32", "FA FA FA", &K::ack,
       &K::ack_operand},
      {0xFC, "keys make/break", Takes::key_list, "key", "FC 1C", "FA FA", &K::ack, &K::ack_operand},
      {0xFD, "keys make", Takes::key_list, "key", "FD 1C", "FA FA", &K::ack, &K::ack_operand},
      {ps2::kResend, "resend", Takes::nothing, {}, "EE FE", "EE EE", &K::resend, nullptr},
      {0xFF, "reset", Takes::nothing, {}, "FF", "FA AA", &K::power_on_reset, nullptr},
  };
  return kTable;
}

namespace {

// "FA AB 83" -> FA, AB, 83
std::vector<uint8_t> hex_bytes(std::string_view text) {
  std::vector<uint8_t> bytes;
  for (std::size_t at = 0; at + 1 < text.size(); at += 3) {
    auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
    bytes.push_back(static_cast<uint8_t>(digit(text[at]) << 4 | digit(text[at + 1])));
  }
  return bytes;
}

}  // namespace

std::vector<uint8_t> KeyboardCommand::sent_bytes() const { return hex_bytes(sent); }
std::vector<uint8_t> KeyboardCommand::answer_bytes() const { return hex_bytes(answer); }

const KeyboardCommand* find_keyboard_command(uint8_t byte) {
  auto table = keyboard_commands();
  auto found = std::ranges::find(table, byte, &KeyboardCommand::byte);
  return found == table.end() ? nullptr : &*found;
}

Keyboard::Answer Keyboard::receive(uint8_t byte, Micros now) {
  Answer answer;
  const KeyboardCommand* command = find_keyboard_command(byte);
  answer.abandoned = expire(now);
  bool repeat = byte == ps2::kResend;  // a resend repeats the last byte: no new byte of its own
  if (pending_ && !command) {
    const KeyboardCommand* of = pending_;
    answer.bytes = (this->*of->on_operand)(byte);
    answer.meaning = std::string(of->operand) + " " + hex_byte(byte);
    if (of->byte == ps2::kSetLeds) answer.meaning += ": " + ps2::led_names(leds_, "all off");
    // A key list goes on until the next command; a single operand is done. A refused operand (a
    // resend request back) is still awaited.
    if (of->takes == Takes::operand && answer.bytes.back().byte != ps2::kResend) pending_ = nullptr;
    pending_since_ = now;
  } else if (pending_ && repeat) {
    // A resend request while an operand is due repeats the last answer and keeps waiting for it.
    answer.meaning = "resend";
    answer.bytes = resend();
  } else {
    // A command in place of an operand drops the command that waited for it.
    if (pending_ && pending_->takes == Takes::operand) answer.abandoned = pending_->byte;
    pending_ = nullptr;
    if (command == nullptr) {
      answer.meaning = "no keyboard command";
      answer.bytes = {keyboard_byte(ps2::kResend, "resend")};
    } else {
      answer.meaning = std::string(command->name);
      answer.bytes = (this->*command->on_command)();
      if (command->on_operand) {
        pending_ = command;
        pending_since_ = now;
      }
    }
  }
  answer.resend_request = !repeat && answer.bytes.back().byte == ps2::kResend;
  if (answer.abandoned) {
    answer.meaning += " (in place of the " +
                      std::string(find_keyboard_command(*answer.abandoned)->operand) +
                      ", which is dropped)";
  }
  answer.meaning += " (to keyboard)";
  // What a resend request repeats: never a resend request of its own, which would only be
  // answered with another.
  if (!repeat) {
    auto last = std::ranges::find_if(answer.bytes.rbegin(), answer.bytes.rend(),
                                     [](const OutByte& out) { return out.byte != ps2::kResend; });
    if (last != answer.bytes.rend()) last_sent_ = last->byte;
  }
  return answer;
}

bool Keyboard::expects_operand(Micros now) const {
  return pending_ && now - pending_since_ <= kOperandTimeout;
}

std::optional<uint8_t> Keyboard::expire(Micros now) {
  if (!pending_ || expects_operand(now)) return std::nullopt;
  bool single = pending_->takes == Takes::operand;
  uint8_t byte = pending_->byte;
  pending_ = nullptr;
  return single ? std::optional(byte) : std::nullopt;
}

void Keyboard::reset() {
  pending_ = nullptr;
  leds_ = 0;
  scanning_ = true;
  scan_code_set_ = kDefaultScanCodeSet;
  last_sent_ = ps2::kBatOk;
}

std::vector<OutByte> Keyboard::ack() { return {keyboard_byte(ps2::kAck, "ACK")}; }

std::vector<OutByte> Keyboard::echo() { return {keyboard_byte(ps2::kEcho, "echo")}; }

// A multifunction keyboard's ID: AB 83.
std::vector<OutByte> Keyboard::identify() {
  return {keyboard_byte(ps2::kAck, "ACK"), keyboard_byte(0xAB, "ID"), keyboard_byte(0x83, "ID")};
}

std::vector<OutByte> Keyboard::enable() {
  scanning_ = true;
  return ack();
}

std::vector<OutByte> Keyboard::disable() {
  scanning_ = false;
  return ack();
}

std::vector<OutByte> Keyboard::resend() { return {keyboard_byte(last_sent_, "resent")}; }

std::vector<OutByte> Keyboard::power_on_reset() {
  leds_ = 0;
  scanning_ = true;
  scan_code_set_ = kDefaultScanCodeSet;
  return {keyboard_byte(ps2::kAck, "ACK"), keyboard_byte(ps2::kBatOk, "self-test passed")};
}

std::vector<OutByte> Keyboard::ack_operand(uint8_t) { return ack(); }

std::vector<OutByte> Keyboard::set_leds(uint8_t operand) {
  leds_ = operand & (ps2::kLedScroll | ps2::kLedNum | ps2::kLedCaps);
  return ack();
}

// 0 asks which set the keyboard uses; 1 to 3 choose one; anything else is refused.
std::vector<OutByte> Keyboard::scan_code_set(uint8_t operand) {
  if (operand == 0) return {keyboard_byte(ps2::kAck, "ACK"), keyboard_byte(scan_code_set_, "set")};
  if (operand > 3) return {keyboard_byte(ps2::kResend, "resend")};
  scan_code_set_ = operand;
  return ack();
}

}  // namespace qxsim
