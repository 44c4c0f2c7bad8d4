#include "qxsim/model/commands.h"

#include <algorithm>

namespace qxsim {

namespace {

// Input labels 0 to 39 are reply bit positions 0 to 39. From 40 on the QX's wiring swaps each even
// and odd pair: the input labelled 40 is reported at position 41, 41 at 40, and so on.
constexpr int bit_position(int label) { return label < 40 ? label : label ^ 1; }
static_assert(bit_position(39) == 39 && bit_position(40) == 41 && bit_position(63) == 62);

}  // namespace

uint8_t from_nibbles(uint8_t high, uint8_t low) {
  return static_cast<uint8_t>((high & 0x0F) << 4 | (low & 0x0F));
}

std::string operand_meaning(const Command& command, std::size_t index, uint8_t byte) {
  return std::string(command.operands[index]) + " " + std::to_string(byte);
}

bool reply_complete(const Command& command, std::string_view text) {
  std::string_view shape = command.reply;
  std::size_t star = shape.find('*');
  if (star == std::string_view::npos) return text.size() >= shape.size();
  std::string_view head = shape.substr(0, star), tail = shape.substr(star + 1);
  return text.size() >= head.size() + tail.size() && text.ends_with(tail);
}

std::string ram_written(int address, uint8_t value) {
  return "RAM " + std::to_string(address) + " = " + std::to_string(value);
}

std::string ram_holds(int address, uint8_t value) {
  return "RAM " + std::to_string(address) + " holds " + std::to_string(value);
}

std::span<const Command> qx_commands() {
  static const Command kCommands[] = {
      {0xAD, "RAM write", 3, {"address", "high nibble", "low nibble"}, &Device::write_ram},
      {0xA3,
       "high RAM write",
       3,
       {"address", "high nibble", "low nibble"},
       &Device::write_high_ram},
      {0xAC, "RAM read", 1, {"address"}, &Device::read_ram, "##"},
      {0xA2, "EEPROM read", 0, {}, &Device::read_eeprom, "X*X"},
      {0xAF, "revision read", 0, {}, &Device::read_revision, "\\*/"},
      {0xA4, "input state read", 0, {}, &Device::read_inputs, "\\Z*Z"},
  };
  return kCommands;
}

const Command* Device::find_command(uint8_t byte) {
  auto table = qx_commands();
  auto found = std::ranges::find(table, byte, &Command::byte);
  return found == table.end() ? nullptr : &*found;
}

// A nibble above 0F keeps its low four bits.
std::string Device::write_ram(std::span<const uint8_t> operands, Micros) {
  ram_[operands[0]] = from_nibbles(operands[1], operands[2]);
  if (operands[0] == kComStat) com_stat_set_by_ = line_user_;
  return ram_written(operands[0], ram_[operands[0]]);
}

std::string Device::write_high_ram(std::span<const uint8_t> operands, Micros) {
  int address = 256 + operands[0];
  ram_[address] = from_nibbles(operands[1], operands[2]);
  return ram_written(address, ram_[address]);
}

std::string Device::read_ram(std::span<const uint8_t> operands, Micros now) {
  uint8_t value = ram_[operands[0]];
  reply(typist_.hex(value), now);
  return ram_holds(operands[0], value);
}

// 'X', the 64 bytes as hex digit pairs, 'X'.
std::string Device::read_eeprom(std::span<const uint8_t>, Micros now) {
  std::string text = "X";
  for (uint8_t byte : eeprom_) text += typist_.hex(byte);
  reply(text + "X", now);
  return {};
}

// '\', the model's two digits, 'V', the four version characters, '/'.
std::string Device::read_revision(std::span<const uint8_t>, Micros now) {
  reply("\\" + std::to_string(options_.model) + "V" + options_.firmware + "/", now);
  return {};
}

// A lead-in '\', 'Z', one byte per eight inputs, 'Z'. Bit 7 of byte k reports bit position 8k and
// bit 0 position 8k + 7; a 0 bit is an active input.
std::string Device::read_inputs(std::span<const uint8_t>, Micros now) {
  std::string text = "\\Z";
  for (int k = 0; k < options_.model / 8; ++k) {
    uint8_t byte = 0xFF;
    for (int label = 8 * k; label < 8 * k + 8; ++label) {
      if (inputs_[label]) byte &= static_cast<uint8_t>(~(0x80 >> (bit_position(label) - 8 * k)));
    }
    text += typist_.hex(byte);
  }
  reply(text + "Z", now);
  return {};
}

}  // namespace qxsim
