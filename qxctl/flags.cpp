// qxctl flags: the error flags FREAK_L and FREAK_H, decoded; --clear clears them once shown.
#include <nlohmann/json.hpp>
#include <string>

#include "qxctl/qxctl.h"
#include "qxio/qxio.h"
#include "qxio/register_map.h"

namespace qxctl {

namespace flags_subcommand {

// Reads the two flag registers, gathers their set bits as JSON and as text, and prints one of the
// two. Clearing comes last, after both reads have succeeded and the result has been shown.
constexpr Option kOptions[] = {
    json_option(),
    {.kind = Option::kFlag,
     .names = "--clear",
     .description = "clear both once they have been written out",
     .flag = &Invocation::clear},
};

int run(const Invocation& invocation, Context& context) {
  nlohmann::json document = nlohmann::json::object();
  std::string text;
  for (int address : {FREAK_L, FREAK_H}) {
    int value = 0;
    // Returning here leaves before show and clear_flags, so if the second read fails, the first
    // register is neither printed nor cleared.
    if (!read_register(context, address, value)) return kFailed;
    const std::vector<std::string> flags = set_bits(address, value);
    const std::string name = register_name(address);
    document[name] = {{"address", address}, {"value", value}, {"flags", flags}};
    text += name + "  " + hex(value) + "\n";
    for (const std::string& flag : flags) text += "  " + flag + "\n";
  }
  show(invocation, context, document, text);
  // Clearing any earlier would wipe flags that had not yet been written out.
  if (invocation.clear) clear_flags();
  return kDone;
}

}  // namespace flags_subcommand

const Subcommand flags_command{"flags", "show the error flags (FREAK_L, FREAK_H), decoded",
                               flags_subcommand::kOptions, no_arguments, flags_subcommand::run};

}  // namespace qxctl
