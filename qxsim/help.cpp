/*
 * Builds the help text as strings and leaves the printing to the caller. The three tables are
 * formatted from data declared elsewhere, so a new entry there appears without an edit here, while
 * the prose around them is fixed and has to be kept in step by hand. help_footer() joins the
 * serving text, the start codes and the keyboard table; the fault table is not part of it and is
 * fetched by itself.
 */
#include "qxsim/help.h"

#include <cstdio>

#include "qxsim/control/wording.h"
#include "qxsim/model/faults.h"
#include "qxsim/model/keyboard.h"
#include "qxsim/model/power_on.h"
#include "wire/paths.h"

namespace qxsim {

namespace {

// Inputs run down the columns, so 64 of them in 16 rows make four columns.
constexpr int kRows = 16;

// "  5 24 E       ": an input, its EEPROM key code and the key.
std::string input_cell(int input, uint8_t code) {
  const ps2::Key* key = ps2::key_by_eeprom_code(code);
  char cell[40];
  // Fixed widths keep the columns in line: 4 + 1 + 2 + 1 + 10 = 18 characters a cell, with longer
  // key names cut and shorter ones padded. A code that belongs to no key gets a blank name.
  std::snprintf(cell, sizeof cell, "%4d %02X %-10.10s", input, code,
                key == nullptr ? "" : std::string(key->name).c_str());
  return cell;
}

}  // namespace

std::string start_eeprom_table() {
  std::string table =
      "The inputs' key codes in a new QX's EEPROM (input, set-2 code in hex with bit 7 set for\n"
      "a key after an E0 prefix, key):\n";
  for (int row = 0; row < kRows; ++row) {
    std::string line;
    // Steps by a whole column: row 5 shows inputs 5, 21, 37 and 53. The padding after the last
    // cell is trimmed afterwards.
    for (int input = row; input < kMostInputs; input += kRows)
      line += input_cell(input, kStartEeprom[input].code);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    table += line + "\n";
  }
  return table;
}

std::string keyboard_table() {
  std::string table =
      "The keyboard behind the QX answers what the QX passes on as a PS/2 keyboard in scan code\n"
      "set 2 does (the computer sends, the keyboard answers, in hex):\n";
  for (const auto& command : keyboard_commands()) {
    // Stays empty for a command that takes neither an operand nor a list, so its line ends after
    // the name.
    std::string operand;
    if (command.takes == KeyboardCommand::Takes::operand)
      operand = ", then its " + std::string(command.operand);
    if (command.takes == KeyboardCommand::Takes::key_list)
      operand = ", then keys until the next command";
    char line[120];
    // %s needs text that ends in a zero byte, hence the std::string copies, which live until the
    // call returns. An entry must fit in 119 characters with its newline, since a longer one is
    // cut at the end and would run into the next.
    std::snprintf(line, sizeof line, "  %-10s %-10s %s%s\n", std::string(command.sent).c_str(),
                  std::string(command.answer).c_str(), std::string(command.name).c_str(),
                  operand.c_str());
    table += line;
  }
  return table +
         "A command in place of an operand drops the command that waited for it. Any other byte\n"
         "is answered FE. The keyboard sends no keys after F5 until F4 or FF. F0 with 1, 2 or 3\n"
         "chooses a scan code set, and F0 00 then tells it (F0 01 F0 00: FA FA FA FA 01), but the\n"
         "keys stay in set 2 whatever was chosen. FE from the computer makes whoever sent the\n"
         "last byte, the QX or the keyboard, send it again; after the keyboard's own FE, the\n"
         "keyboard sends the byte before it.\n";
}

std::string fault_table() {
  std::string table = "Kinds of fault:\n";
  for (const FaultKind& kind : kFaultKinds) {
    char line[160];
    // The same holds here with 159 characters, so a long effect text needs a larger buffer.
    std::snprintf(line, sizeof line, "  %-12s %s\n", std::string(kind.name).c_str(),
                  std::string(kind.effect).c_str());
    table += line;
  }
  return table;
}

std::string serving_footer() {
  // The default path is worked out at each call, so the text shows the one that applies to the
  // user who asks.
  return "Without --socket the socket is the one QX_LINE names, else the per-user socket.\n"
         "QX_LINE is read by the QX programs too:\n"
         "  unset or empty   the per-user simulator, " +
         wire::default_socket_path() +
         " here\n"
         "                   ($XDG_RUNTIME_DIR/qxsim/line, or /tmp/qxsim-$UID/line), in a folder\n"
         "                   only that user can open; a program starts it when none listens\n"
         "  a socket path    the simulator listening there\n"
         "  /dev/serio_rawN  a QX on a PS/2 keyboard port; qxsim uses the socket of the\n"
         "                   simulator behind that node (qxsim serve --userio) if there is one,\n"
         "                   else the per-user socket\n"
         "  none             nothing on the line\n"
         "qxsim serves only in a folder that no other user can write to, and only to its own user\n"
         "(and root). It replaces a socket left by a simulator that died, never a live one.\n";
}

std::string help_footer() {
  return "Every command takes --socket PATH after its name. Numbers are decimal, or hex after 0x.\n"
         "\n" +
         serving_footer() +
         "\n"
         "Exit status: 0 done, 1 the command failed, 2 a usage error.\n"
         "\n" +
         start_eeprom_table() + "\n" + keyboard_table();
}

}  // namespace qxsim
