// Writes the tables the sigrok decoder names bytes from, as a Python module, from the same tables
// the simulator and the trace use: the QX's commands, the keyboard's commands, the keys.
#include <cstdio>
#include <string>
#include <string_view>

#include "ps2/ps2.h"
#include "qxsim/model/commands.h"
#include "qxsim/model/keyboard.h"
#include "waveform/frame.h"

namespace {

// Makes a Python string literal in plain ASCII: a quote or backslash gets a backslash before it,
// and a byte outside 0x20 to 0x7E becomes an escape, so 0xE9 is written as \xe9. The cast to
// unsigned char keeps a negative char from being printed as a sign-extended int with more digits.
std::string quoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\\' || c == '\'') {
      out += '\\';
      out += c;
    } else if (c >= 0x20 && c < 0x7F) {
      out += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(c));
      out += escaped;
    }
  }
  return out + "'";
}

}  // namespace

// Prints the module to standard output, one table after another, with rows in the order of the
// source tables.
int main() {
  std::printf("# Made by qx_sigrok_tables from the QX support suite's own tables.\n\n");
  std::printf("# The QX's commands: byte -> (name, operand names, reply shape).\nCOMMANDS = {\n");
  for (const qxsim::Command& command : qxsim::qx_commands()) {
    std::string operands;
    // The comma after each operand, the last included, makes a single operand a Python tuple
    // rather than a string in parentheses; no operands give the empty tuple ().
    for (int i = 0; i < command.operand_count; ++i) operands += quoted(command.operands[i]) + ", ";
    std::printf("    0x%02X: (%s, (%s), %s),\n", command.byte, quoted(command.name).c_str(),
                operands.c_str(), quoted(command.reply).c_str());
  }
  std::printf("}\n\n# What the QX answers each byte it takes with.\nQX_ACK = %s\n\n",
              quoted(qxsim::kQxAck).c_str());
  std::printf(
      "# A command whose next operand has not come in this many microseconds is given up.\n"
      "OPERAND_TIMEOUT_US = %lld\n\n",
      static_cast<long long>(qxsim::kOperandTimeout.count()));
  std::printf("# The keyboard's commands: byte -> (name, what follows it or '').\nKEYBOARD = {\n");
  for (const qxsim::KeyboardCommand& command : qxsim::keyboard_commands()) {
    std::printf("    0x%02X: (%s, %s),\n", command.byte, quoted(command.name).c_str(),
                quoted(command.operand).c_str());
  }
  std::printf("}\n\n# Keys by set-2 code: (code, extended) -> (name, plain, shifted).\nKEYS = {\n");
  for (const ps2::Key& key : ps2::keys()) {
    std::printf("    (0x%02X, %s): (%s, %s, %s),\n", key.set2, key.extended ? "True" : "False",
                quoted(key.name).c_str(),
                quoted(key.plain ? std::string(1, key.plain) : "").c_str(),
                quoted(key.shifted ? std::string(1, key.shifted) : "").c_str());
  }
  std::printf("}\n\n# What can be wrong with a frame on the wires, in the order they are named.\n");
  std::printf("FAULTS = (");
  // Trailing commas keep this a tuple even with a single name.
  for (const auto& fault : waveform::kFaultNames) std::printf("%s, ", quoted(fault.name).c_str());
  std::printf(")\n");
  return 0;
}
