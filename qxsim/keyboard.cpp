/*
 * Answers the bytes that the QX passes on to the keyboard behind it. receive() either completes a
 * waiting command with its operand or looks the byte up in a table whose member pointers make the
 * reply. A command with an operand handler then waits for a limited time. Replies are returned
 * with their wording for the trace and not sent from here, and the last byte of a reply is
 * remembered for a resend request.
 */
#include "qxsim/keyboard.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <utility>

#include "ps2/ps2.h"

namespace qxsim {

struct KeyboardCommand {
  uint8_t byte;
  std::string_view name;
  std::string_view operand;  // what its operand is; empty when it takes none
  std::vector<OutByte> (Keyboard::*on_command)();
  // Null for a command without an operand. receive() goes by this pointer, not by the text in
  // `operand`, when it decides whether to wait, so the two must agree.
  std::vector<OutByte> (Keyboard::*on_operand)(uint8_t);

  // The commands of a PS/2 keyboard in scan code set 2 that the QX passes on. The set-3 commands
  // F7 to FD and anything else are no command of this keyboard and are answered with a resend.
  static std::span<const KeyboardCommand> table() {
    // Static, because pending_ goes on pointing at an entry between calls.
    static const KeyboardCommand kTable[] = {
        {ps2::kSetLeds, "set LEDs", "LED byte", &Keyboard::ack, &Keyboard::set_leds},
        {ps2::kEcho, "echo", {}, &Keyboard::echo, nullptr},
        {0xF0, "scan code set", "scan code set", &Keyboard::ack, &Keyboard::ack_operand},
        {0xF2, "identify", {}, &Keyboard::identify, nullptr},
        {0xF3, "typematic rate", "typematic byte", &Keyboard::ack, &Keyboard::ack_operand},
        {0xF4, "enable", {}, &Keyboard::ack, nullptr},
        {0xF5, "disable", {}, &Keyboard::ack, nullptr},
        {0xF6, "set defaults", {}, &Keyboard::ack, nullptr},
        {ps2::kResend, "resend", {}, &Keyboard::resend, nullptr},
        {0xFF, "reset", {}, &Keyboard::power_on_reset, nullptr},
    };
    return kTable;
  }
};

namespace {

OutByte keyboard_byte(uint8_t byte, std::string_view meaning) {
  return {byte, std::string(meaning) + " (keyboard)"};
}

std::string led_names(uint8_t leds) {
  static constexpr std::pair<uint8_t, std::string_view> kLeds[] = {
      {ps2::kLedScroll, "Scroll"}, {ps2::kLedNum, "Num"}, {ps2::kLedCaps, "Caps"}};
  std::string names;
  for (auto [bit, name] : kLeds) {
    if (leds & bit) names += (names.empty() ? "" : " ") + std::string(name);
  }
  return names.empty() ? "all off" : names;
}

}  // namespace

Keyboard::Answer Keyboard::receive(uint8_t byte, Micros now) {
  Answer answer;
  bool repeat = false;  // a resend request repeats the last byte: no new byte of the keyboard's
  if (expects_operand(now)) {
    // A command is made pending only if it has an operand handler, so the call through on_operand
    // below does not meet a null pointer.
    const KeyboardCommand* command = std::exchange(pending_, nullptr);
    answer.bytes = (this->*command->on_operand)(byte);
    answer.meaning = std::string(command->operand) + " " + hex_byte(byte);
    // The handler has already run, so leds_ holds the new state: an operand of 06 reads as "Num
    // Caps".
    if (command->byte == ps2::kSetLeds) answer.meaning += ": " + led_names(leds_);
  } else {
    // What is still pending here has waited too long; it is dropped and the byte is read as a
    // command.
    pending_ = nullptr;
    auto table = KeyboardCommand::table();
    auto command = std::find_if(table.begin(), table.end(),
                                [byte](const KeyboardCommand& c) { return c.byte == byte; });
    if (command == table.end()) {
      answer.meaning = "no keyboard command";
      answer.bytes = {keyboard_byte(ps2::kResend, "resend")};
    } else {
      answer.meaning = std::string(command->name);
      answer.bytes = (this->*command->on_command)();
      repeat = command->byte == ps2::kResend;
      if (command->on_operand) {
        pending_ = &*command;
        pending_since_ = now;
      }
    }
  }
  answer.meaning += " (to keyboard)";
  // Each handler must return at least one byte, or back() would have nothing to read. Only the
  // last one is kept: after an identify, a resend repeats 83 and not the whole answer.
  if (!repeat) last_sent_ = answer.bytes.back().byte;
  return answer;
}

bool Keyboard::expects_operand(Micros now) const {
  // An operand that comes after exactly kOperandTimeout is still taken. A lapsed command is only
  // ignored here; receive() clears it.
  return pending_ && now - pending_since_ <= kOperandTimeout;
}

void Keyboard::reset() {
  pending_ = nullptr;
  leds_ = 0;
  // A keyboard's last byte after power-on is its self-test result, so a resend request before any
  // other traffic is answered with AA.
  last_sent_ = ps2::kBatOk;
}

std::vector<OutByte> Keyboard::ack() { return {keyboard_byte(ps2::kAck, "ACK")}; }

std::vector<OutByte> Keyboard::echo() { return {keyboard_byte(ps2::kEcho, "echo")}; }

// A multifunction keyboard's ID: AB 83.
std::vector<OutByte> Keyboard::identify() {
  return {keyboard_byte(ps2::kAck, "ACK"), keyboard_byte(0xAB, "ID"), keyboard_byte(0x83, "ID")};
}

std::vector<OutByte> Keyboard::resend() { return {keyboard_byte(last_sent_, "resent")}; }

std::vector<OutByte> Keyboard::power_on_reset() {
  // The pending command needs no clearing, as receive() has done that before it calls a command's
  // handler.
  leds_ = 0;
  return {keyboard_byte(ps2::kAck, "ACK"), keyboard_byte(ps2::kBatOk, "self-test passed")};
}

std::vector<OutByte> Keyboard::ack_operand(uint8_t) { return ack(); }

std::vector<OutByte> Keyboard::set_leds(uint8_t operand) {
  // Bits other than the three LEDs are dropped, so an operand of FF is stored as 07.
  leds_ = operand & (ps2::kLedScroll | ps2::kLedNum | ps2::kLedCaps);
  return ack();
}

}  // namespace qxsim
