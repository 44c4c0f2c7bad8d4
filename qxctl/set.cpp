// qxctl set ADDR=VALUE...: RAM 0 to 255, and the high RAM 256 to 511 through its own write command.
// Every pair is checked before any byte is sent.
#include <string>

#include "qxctl/qxctl.h"
#include "qxio/qxio.h"
#include "qxio/register_map.h"

namespace qxctl {

namespace set_subcommand {

// Writes RAM in two stages: check turns every word into an address and value pair or refuses the
// command line, and run sends the pairs in the order typed. With --verify each write is read back
// before the next one is sent.
constexpr int kHighRam = 256;
constexpr int kLastWritable = 511;

// Writes that take the QX away from the user unless --force: the value each may safely hold
// (-1: none), and what any other does.
struct Guarded {
  int address;
  // -1 can never equal a checked value of 0 to 255, so with it every write to that address needs
  // --force.
  int safe_value;
  const char* effect;
};
// check looks only for exact addresses here; an address not listed is written without --force.
constexpr Guarded kGuarded[] = {
    {COM_STAT, 0, "changes the QX's output mode (0 is normal operation)"},
    {6, -1, "drives the keyboard's clock and data lines (PORT B: KC, KD)"},
    {11, -1, "switches the QX's interrupts (INTCON), which serve the keyboard line"},
};

constexpr Option kOptions[] = {
    {.kind = Option::kArguments,
     .names = "ADDR=VALUE",
     .description = "RAM address 0 to 511 and value 0 to 255",
     .required = true},
    {.kind = Option::kFlag,
     .names = "--verify",
     .description = "read each value back (RAM 0 to 255)",
     .flag = &Invocation::verify},
    {.kind = Option::kFlag,
     .names = "--force",
     .description = "write even what changes the output mode or cuts the keyboard off",
     .flag = &Invocation::force},
};

std::string check(Invocation& invocation) {
  invocation.writes.clear();
  for (const std::string& word : invocation.words) {
    const auto equals = word.find('=');
    long address = 0;
    long value = 0;
    if (equals == std::string::npos) return "'" + word + "' is no ADDR=VALUE pair, such as 29=40";
    if (!read_number(std::string_view(word).substr(0, equals), 0, kLastWritable, address))
      return "'" + word + "': the address is 0 to 511, in decimal or with 0x";
    // Everything after the first equals sign must be one number, so "29=" and "29=4=0" are both
    // refused.
    if (!read_number(std::string_view(word).substr(equals + 1), 0, 255, value))
      return "'" + word + "': the value is 0 to 255, in decimal or with 0x";
    if (invocation.verify && address >= kHighRam)
      return "'" + word + "': RAM 256 to 511 cannot be read back; leave out --verify for it";
    // Only the safe value passes without --force: 16=0 is accepted if COM_STAT is 16, but 16=1 is
    // not.
    for (const Guarded& guarded : kGuarded)
      if (!invocation.force && guarded.address == address && guarded.safe_value != value)
        return "'" + word + "' " + guarded.effect + "; add --force to write it anyway";
    // Duplicate addresses stay as separate writes, so the last one typed is the last one sent.
    invocation.writes.emplace_back(static_cast<int>(address), static_cast<int>(value));
  }
  return "";
}

int run(const Invocation& invocation, Context& context) {
  int code = kDone;
  for (auto [address, value] : invocation.writes) {
    if (address < kHighRam) {
      write_ram(static_cast<char>(address), static_cast<char>(value));
    } else {
      // The high write takes an offset from 256, which fits in one byte: address 300 is sent as
      // 44.
      write_high_ram(static_cast<char>(address - kHighRam), static_cast<char>(value));
    }
    if (!invocation.verify) continue;
    int read = 0;
    // No answer ends the run at once, with the later pairs unsent; the pairs before it, and this
    // one, have already been sent.
    if (!read_register(context, address, read)) return kFailed;
    if (read != value)
      code = fail(context, "RAM " + std::to_string(address) + " reads back " +
                               std::to_string(read) + ", not " + std::to_string(value));
  }
  return code;
}

}  // namespace set_subcommand

const Subcommand set_command{"set", "write RAM registers (0 to 511), checked first",
                             set_subcommand::kOptions, set_subcommand::check, set_subcommand::run};

}  // namespace qxctl
