// qxctl dump: every named register with its value and the names of its bits that are set, from the
// register map MEMVIEW uses. The error flags are cleared only when asked, once the dump is out.
#include <nlohmann/json.hpp>
#include <string>

#include "qxctl/qxctl.h"
#include "qxio/qxio.h"
#include "qxio/register_map.h"

namespace qxctl {

namespace dump_subcommand {

constexpr Option kOptions[] = {
    json_option(),
    {.kind = Option::kFlag,
     .names = "--clear-flags",
     .description = "clear FREAK_L and FREAK_H once the dump has been written out",
     .flag = &Invocation::clear},
};

std::string joined(const std::vector<std::string>& texts) {
  std::string text;
  for (const std::string& part : texts) text += (text.empty() ? "" : ", ") + part;
  return text;
}

int run(const Invocation& invocation, Context& context) {
  nlohmann::json registers = nlohmann::json::array();
  std::string text;
  for (int address = 0; address <= last_address; ++address) {
    if (!named(static_cast<int16_t>(address))) continue;
    int value = 0;
    // A dump with a gap would pass for a whole one: nothing is printed then.
    if (!read_register(context, address, value)) return kFailed;
    const std::vector<std::string> bits = set_bits(address, value);
    registers.push_back(
        {{"address", address}, {"name", register_name(address)}, {"value", value}, {"bits", bits}});
    text += register_row(address, value, last_address) + (bits.empty() ? "" : "  " + joined(bits)) +
            "\n";
  }
  show(invocation, context, registers, text);
  if (invocation.clear) clear_flags();
  return kDone;
}

}  // namespace dump_subcommand

const Subcommand dump_command{"dump", "show every named register and the bits set in it",
                              dump_subcommand::kOptions, no_arguments, dump_subcommand::run};

}  // namespace qxctl
