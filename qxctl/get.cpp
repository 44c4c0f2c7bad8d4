// qxctl get ADDR...: RAM 0 to 255 through the RAM read, with its retries.
#include <nlohmann/json.hpp>
#include <string>

#include "qxctl/qxctl.h"
#include "qxio/register_map.h"

namespace qxctl {

namespace get_subcommand {

// Checks the addresses first, then reads them in the order typed and prints JSON, bare values or
// table rows. An address the register map has no name for is still read, with null as its JSON
// name.
constexpr int kHighRam = 256;
constexpr int kLastWritable = 511;

constexpr Option kOptions[] = {
    {.kind = Option::kArguments,
     .names = "ADDR",
     .description = "RAM addresses, 0 to 255",
     .required = true},
    json_option(),
    numeric_option(),
};

std::string check(Invocation& invocation) {
  // The limit is 511 rather than 255 so that 300 gets the message below about high RAM, while 600
  // gets the general range error.
  if (std::string problem = read_numbers(invocation, 0, kLastWritable, "address"); !problem.empty())
    return problem;
  for (int address : invocation.numbers)
    if (address >= kHighRam)
      return "RAM " + std::to_string(address) +
             ": the QX's RAM 256 to 511 can be written but not read";
  return "";
}

int run(const Invocation& invocation, Context& context) {
  nlohmann::json registers = nlohmann::json::array();
  std::string text;
  int code = kDone;
  for (int address : invocation.numbers) {
    int value = 0;
    if (!read_register(context, address, value)) {
      code = kFailed;
      // Leaving the loop instead of returning lets show print the registers already read; the exit
      // code still tells of the failure.
      break;
    }
    const std::string name = register_name(address);
    registers.push_back({{"address", address},
                         {"name", name.empty() ? nlohmann::json() : nlohmann::json(name)},
                         {"value", value}});
    if (invocation.numeric) {
      text += std::to_string(value) + "\n";
    } else {
      text += register_row(address, value, kHighRam - 1) + "\n";
    }
  }
  show(invocation, context, registers, text);
  return code;
}

}  // namespace get_subcommand

const Subcommand get_command{"get", "read RAM registers (0 to 255)", get_subcommand::kOptions,
                             get_subcommand::check, get_subcommand::run};

}  // namespace qxctl
