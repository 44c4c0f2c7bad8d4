// Steps several subcommands take.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "qxctl/qxctl.h"
#include "qxio/qxio.h"
#include "qxio/register_map.h"

namespace qxctl {

// Between them these steps turn typed words into checked numbers, read registers and inputs
// through the library, and decode them with the register map. Results go to one console and errors
// to the other. The register and input steps report a failure through fail before they return
// false, so a caller only has to return its exit code. Reads of the inputs belong between
// output_off and output_on.
std::string no_arguments(Invocation&) { return ""; }

// `number` is written only on success, so a caller's value survives a rejected text.
bool read_number(std::string_view text, long low, long high, long& number) {
  int base = 10;
  // OR with 0x20 folds X to x. A bare "0x" is too short to count as hex, goes on as decimal and is
  // rejected because parsing stops at the x.
  if (text.size() > 2 && text[0] == '0' && (text[1] | 0x20) == 'x') {
    text.remove_prefix(2);
    base = 16;
  }
  // from_chars would accept a minus sign, even after the prefix is gone: without this test "0x-5"
  // would be read as -5.
  if (text.empty() || text[0] == '+' || text[0] == '-') return false;
  long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // Parsing must end exactly at the end of the text, so "12a" fails although 12 was read; a number
  // too large for long fails through the error code.
  if (error != std::errc() || end != text.data() + text.size()) return false;
  if (value < low || value > high) return false;
  number = value;
  return true;
}

std::string read_numbers(Invocation& invocation, long low, long high, const char* what) {
  invocation.numbers.clear();
  for (const std::string& word : invocation.words) {
    long number = 0;
    // The first bad word ends the reading. Order and duplicates are kept, since each word adds its
    // own entry.
    if (!read_number(word, low, high, number))
      return "'" + word + "' is no " + what + ": give " + std::to_string(low) + " to " +
             std::to_string(high) + ", in decimal or with 0x";
    invocation.numbers.push_back(static_cast<int>(number));
  }
  return "";
}

void print(Context& context, std::string_view text) { context.out.write(text); }

void print_json(Context& context, const nlohmann::json& document) {
  context.out.write(document.dump() + "\n");
}

void show(const Invocation& invocation, Context& context, const nlohmann::json& document,
          const std::string& text) {
  if (invocation.json) {
    print_json(context, document);
  } else {
    print(context, text);
  }
}

int fail(Context& context, const std::string& message, int code) {
  context.err.write("qxctl: " + message + "\n");
  return code;
}

bool read_register(Context& context, int address, int& value) {
  // The cast keeps only the low eight bits, so the address must be 0 to 255: 256 would be read as
  // RAM 0. A negative result marks failure, which is why the reply is held in 16 bits and not in a
  // byte.
  const int16_t read = read_ram(static_cast<char>(address), kReplyLimit);
  if (read < 0) {
    fail(context, "the QX did not answer the read of RAM " + std::to_string(address));
    return false;
  }
  value = read;
  return true;
}

// The address indexes the map directly with no range check, so callers must have limited it.
std::string register_name(int address) { return RAM[address][name_column]; }

std::vector<std::string> set_bits(int address, int value) {
  std::vector<std::string> texts;
  // Going down from the highest bit puts it first: 0x05 gives the text of bit 2, then that of bit
  // 0. Set bits without a text in the map are left out.
  for (int bit = bit_columns - 1; bit >= 0; --bit) {
    std::string_view text = RAM[address][bit];
    if (text.empty() || (value & (1 << bit)) == 0) continue;
    // A flag's text begins with a space.
    if (text.front() == ' ') text.remove_prefix(1);
    texts.emplace_back(text);
  }
  return texts;
}

std::string register_row(int address, int value, int last) {
  std::size_t width = 0;
  // The width comes from all names up to `last`, not from the rows printed, so separate calls with
  // the same `last` line up.
  for (int other = 0; other <= last; ++other) width = std::max(width, register_name(other).size());
  char row[96];
  std::snprintf(row, sizeof row, "%3d  %-*s  %3d  %s", address, static_cast<int>(width),
                register_name(address).c_str(), value, hex(value).c_str());
  return row;
}

std::string hex(int value) {
  char text[8];
  // The mask keeps the result to two hex digits, so even -1 prints as 0xFF and fits the buffer.
  std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(value) & 0xFFu);
  return text;
}

bool output_off(Context& context) {
  if (comout_disable() == 0) return true;
  fail(context, "the QX did not take the switch of its output to the computer (COM STAT, RAM 16)");
  return false;
}

bool output_on(Context& context) {
  if (comout_enable() == 0) return true;
  fail(context,
       "the QX's output to the computer may still be off (COM STAT, RAM 16); 'qxctl set 16=0' "
       "restores normal operation");
  return false;
}

void clear_flags() {
  write_ram(FREAK_L, 0);
  write_ram(FREAK_H, 0);
}

bool read_inputs(const Invocation& invocation, Context& context, Inputs& inputs) {
  input_state state;
  const int16_t count = read_input_state(state);
  // A QX reports 40 or 64 inputs; any other count is a reply cut short or run on.
  if (count != 40 && count != 64) {
    fail(context, "the QX did not answer the input state read");
    return false;
  }
  inputs.count = count;
  inputs.numbers.clear();
  inputs.active.clear();
  for (int number = 0; number < count; ++number) inputs.numbers.push_back(number);
  // Named inputs replace the full list just built, in the order typed and with any duplicates.
  if (!invocation.numbers.empty()) inputs.numbers = invocation.numbers;
  for (int number : inputs.numbers) {
    // The argument check lets through 0 to 63, but only the reply tells how many inputs there are:
    // input 50 passes with 64 and is refused with 40.
    if (number >= count) {
      fail(context, "the QX has " + std::to_string(count) + " inputs, 0 to " +
                        std::to_string(count - 1) + "; it has no input " + std::to_string(number));
      return false;
    }
    // One entry is added for each number, so the same index serves both lists.
    inputs.active.push_back(position_active(state, input_position(static_cast<int16_t>(number))));
  }
  return true;
}

}  // namespace qxctl
