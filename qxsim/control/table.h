// The control commands of qxsim (peek, poke, status, ...): checked where they are typed, so that a
// bad number never reaches the simulator, and checked again where they run, on the simulator's
// model, since the socket may bring anything.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "qxsim/control/command.h"

namespace qxsim::control {

// ---- The table of commands: what each takes, how it is read, and its help. A new command is one
// more entry in it (table.cpp), a Command alternative (command.h) and its case in execute.cpp.

// One argument of a command.
struct Argument {
  enum class Need {
    required,
    optional,       // may be left out, and then so are all after it: [RATE [SEED]]
    with_previous,  // there exactly when the optional one before it is: [INDEX VALUE]
    one_or_more,    // takes the rest: BYTE...
  };
  std::string_view name;  // as the usage shows it: ADDR
  std::string_view help;  // its line under qxsim NAME --help
  Need need = Need::required;
};

// An option of a command, passed on to the simulator as typed ("--last", "20").
struct Option {
  std::string_view name;  // --follow
  std::string_view help;
  std::string_view value = {};  // the name of its value; empty for a flag without one
};

inline constexpr std::size_t kMaxArguments = 4;
inline constexpr std::size_t kMaxOptions = 5;

struct Spec {
  std::string_view name;
  std::string_view summary;                       // its line in qxsim --help
  std::string_view details;                       // below the usage of qxsim NAME --help
  std::array<Argument, kMaxArguments> arguments;  // the unused ones have no name
  // Reads the arguments and options as typed, their number already checked; throws Bad with the
  // reason.
  Command (*parse)(const Args&);
  std::array<Option, kMaxOptions> options{};
  bool shows_start_eeprom = false;  // its help ends with a new QX's EEPROM table
  bool lists_faults = false;        // its help ends with the table of faults
};

// The commands in the order qxsim --help lists them.
std::span<const Spec> commands();
const Spec* find(std::string_view name);
// "peek ADDR [COUNT]", "trace [--follow] ..."; without the options where a help lists them apart.
std::string usage(const Spec& spec, bool with_options = true);

// A bad argument; its text is the one line the user sees after the command's name.
struct Bad : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

// The command `name` with its arguments as typed after it, or a one-line reason why not, in the
// same words wherever it was typed: "peek: address '512' is out of range (0 to 511)".
std::variant<Command, std::string> parse(std::string_view name, const Args& args);

}  // namespace qxsim::control
