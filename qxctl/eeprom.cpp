// qxctl eeprom: the 64 EEPROM bytes, each the code of the key its input presses.
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "ps2/ps2.h"
#include "qxctl/qxctl.h"
#include "qxio/qxio.h"

namespace qxctl {

namespace eeprom_subcommand {

// Reads the whole EEPROM in one library call, then builds a JSON array and a text table side by
// side, and show prints the one asked for. Nothing is printed if the read fails.
constexpr Option kOptions[] = {json_option()};

int run(const Invocation& invocation, Context& context) {
  // This call has to come first: the loop takes its bytes from the library's global EEPROM array.
  if (getEEPROM() != 0) return fail(context, "the QX did not answer the EEPROM read");
  nlohmann::json codes = nlohmann::json::array();
  std::string text;
  for (int input = 0; input < 64; ++input) {
    const int code = EEPROM[input];
    // The lookup gives null for a code without a key; JSON then carries null and the text row ends
    // after the hex code.
    const ps2::Key* key = ps2::key_by_eeprom_code(static_cast<uint8_t>(code));
    const std::string name = key ? std::string(key->name) : "";
    codes.push_back(
        {{"input", input}, {"code", code}, {"key", key ? nlohmann::json(name) : nlohmann::json()}});
    char line[16];
    std::snprintf(line, sizeof line, "%2d  %s", input, hex(code).c_str());
    text += line + (key ? "  " + name : "") + "\n";
  }
  show(invocation, context, codes, text);
  return kDone;
}

}  // namespace eeprom_subcommand

const Subcommand eeprom_command{"eeprom", "show the EEPROM: the key code of each input",
                                eeprom_subcommand::kOptions, no_arguments, eeprom_subcommand::run};

}  // namespace qxctl
