// What qxsim --help says after its list of commands: choosing the socket, QX_LINE, the exit codes
// the key codes the QX's inputs start with and how the keyboard behind it answers.
#pragma once

#include <string>

namespace qxsim {

// All of it, for qxsim --help.
std::string help_footer();
// Choosing the socket and QX_LINE, for serve and start.
std::string serving_footer();
// The key codes of the 64 inputs in a new QX's EEPROM.
std::string start_eeprom_table();
// The commands of the keyboard behind the QX and their answers.
std::string keyboard_table();
// The kinds of fault and what each does.
std::string fault_table();

}  // namespace qxsim
