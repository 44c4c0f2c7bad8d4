/*
 * Holds the table of commands and turns typed words into a Command. parse() finds the command's
 * Spec, lets count_problem() compare the number of words with the arguments declared there, and
 * only then calls the entry's own parse function, which reads the words by position. The helpers
 * that read a number, a byte or a state throw Bad with a reason, and parse() puts the command's
 * name before it. The usage text comes from the same Spec, so a change to its arguments alters
 * both the check and the help.
 */
#include "qxsim/control/table.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "ps2/ps2.h"
#include "qxsim/model/faults.h"
#include "qxsim/model/registers.h"
#include "qxsim/model/trace.h"

namespace qxsim::control {

namespace {

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// Decimal, or hex after 0x.
int number(std::string_view text, int low, int high, std::string_view what) {
  int base = 10;
  std::string_view digits = text;
  // std::from_chars reads no 0x prefix itself, so it is taken off here and only the base remembers
  // it.
  if (digits.starts_with("0x") || digits.starts_with("0X")) {
    base = 16;
    digits.remove_prefix(2);
  }
  int value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  // The whole text must be used up, so '12x' and a bare '0x' are no numbers, nor is '+5', as
  // from_chars takes no plus sign. A minus sign is read: '-5' gets past this test and is refused
  // by the range below when low is 0.
  if (digits.empty() || error == std::errc::invalid_argument ||
      end != digits.data() + digits.size())
    throw Bad(std::string(what) + " " + quoted(text) + " is not a number");
  // On overflow from_chars leaves value at 0, which may lie within the range, so the error has to
  // be tested as well as the value.
  if (error == std::errc::result_out_of_range || value < low || value > high)
    throw Bad(std::string(what) + " " + quoted(text) + " is out of range (" + std::to_string(low) +
              " to " + std::to_string(high) + ")");
  return value;
}

bool on_off(std::string_view text) {
  if (text == "on") return true;
  if (text == "off") return false;
  throw Bad("expected on or off, not " + quoted(text));
}

// One byte in hex, one or two digits, 0x allowed.
uint8_t byte_in_hex(std::string_view text) {
  std::string_view digits = text;
  if (digits.starts_with("0x") || digits.starts_with("0X")) digits.remove_prefix(2);
  unsigned value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  // At most two digits keep the value within 255, so the cast below loses nothing. Reading into an
  // unsigned also rules out a minus sign.
  if (digits.empty() || digits.size() > 2 || error != std::errc() ||
      end != digits.data() + digits.size())
    throw Bad("key code " + quoted(text) + " is not a byte in hex (00 to FF)");
  return static_cast<uint8_t>(value);
}

Command parse_reset(const Args&) { return Reset{}; }
Command parse_status(const Args&) { return ShowStatus{}; }
Command parse_trace(const Args& args) {
  ShowTrace trace;
  // Options may come in any order, and when one is repeated the later one counts. A stray word has
  // already been refused by count_problem(), as trace declares no arguments. An option that lacks
  // its value has not: '--last' as the final word fails the std::next test and ends in the else
  // branch.
  for (auto arg = args.begin(); arg != args.end(); ++arg) {
    if (*arg == "--follow") {
      trace.follow = true;
    } else if (*arg == "--since-reset") {
      trace.since_reset = true;
    } else if (*arg == "--times") {
      trace.times = true;
    } else if (*arg == "--last" && std::next(arg) != args.end()) {
      ++arg;
      trace.last = number(*arg, 0, static_cast<int>(Trace::kLimit), "--last");
    } else if (*arg == "--vcd" && std::next(arg) != args.end()) {
      // The next word is taken as the file name whatever it looks like, so '--vcd --times' names a
      // file '--times' and does not turn on times. count_problem() skips the value in the same
      // way.
      trace.vcd = *++arg;
    } else {
      throw Bad("takes --follow, --since-reset, --last N, --times and --vcd FILE, not " +
                quoted(*arg));
    }
  }
  return trace;
}
Command parse_stop(const Args&) { return Stop{}; }
Command parse_settle(const Args&) { return Settle{}; }

Command parse_peek(const Args& args) {
  // args[0] may be read without a test because ADDR is a required argument in the table. The
  // parsers below lean on their entries in the same way.
  int address = number(args[0], 0, kRamSize - 1, "address");
  int count = args.size() > 1 ? number(args[1], 1, kRamSize, "count") : 1;
  // Each number can be in range while the two together are not. With 512 addresses, 510 and a
  // count of 2 make 512 and pass, reading 510 and 511; a count of 3 makes 513 and is refused.
  if (address + count > kRamSize)
    throw Bad(std::to_string(count) + " values from address " + std::to_string(address) +
              " run past the last address, " + std::to_string(kRamSize - 1));
  return Peek{address, count};
}

Command parse_poke(const Args& args) {
  Poke poke{number(args[0], 0, kRamSize - 1, "address"), {}};
  for (auto value = std::next(args.begin()); value != args.end(); ++value)
    poke.values.push_back(static_cast<uint8_t>(number(*value, 0, 255, "value")));
  // At least one value is there, since VALUE is one_or_more in the table. The sum is tested once
  // all are read, so a bad value is reported before a run past the end.
  if (poke.address + static_cast<int>(poke.values.size()) > kRamSize)
    throw Bad(std::to_string(poke.values.size()) + " values from address " +
              std::to_string(poke.address) + " run past the last address, " +
              std::to_string(kRamSize - 1));
  return poke;
}

Command parse_eeprom(const Args& args) {
  // Either no words or two arrive here: VALUE is with_previous in the table, so an INDEX alone is
  // refused by count_problem().
  if (args.empty()) return ShowEeprom{};
  return SetEeprom{number(args[0], 0, kEepromSize - 1, "index"),
                   static_cast<uint8_t>(number(args[1], 0, 255, "value"))};
}

Command parse_input(const Args& args) {
  // Which QX will run the command is not known here, so the number is held to the most inputs a QX
  // can have. The Runner in execute.cpp compares it with the actual model.
  return SetInput{number(args[0], 0, kMostInputs - 1, "input"), on_off(args[1])};
}

Command parse_type(const Args& args) {
  // The whole text is checked before a Type is made, so a character without a key refuses the
  // command instead of leaving half the text typed.
  for (char c : args[0]) {
    if (!ps2::stroke_for_char(c)) {
      std::array<char, 8> code{};
      // Where char is signed, a byte above 0x7F would be widened to a negative int and print as
      // FFFFFF and two digits. Going through unsigned char keeps it to two digits, which fit the
      // buffer.
      std::snprintf(code.data(), code.size(), "0x%02X", static_cast<unsigned char>(c));
      throw Bad(std::string("no key types the character ") + code.data());
    }
  }
  return Type{args[0]};
}

Command parse_key(const Args& args) {
  Key key;
  for (const auto& arg : args) key.set2.push_back(byte_in_hex(arg));
  return key;
}

Command parse_fault(const Args& args) {
  auto fault = fault_by_name(args[0]);
  if (!fault)
    throw Bad("unknown fault " + quoted(args[0]) +
              " (there are: " + fault_names(", ", ", ").data() + ")");
  SetFault set{*fault, on_off(args[1]), {}};
  // Arguments are read by position, so a SEED can only be given after a RATE. Without them
  // set.garble keeps the defaults of Garble.
  if (args.size() > 2 && !(set.fault == Fault::garble && set.on))
    throw Bad("only 'garble on' takes a RATE and a SEED");
  if (args.size() > 2) set.garble.percent = number(args[2], 1, 100, "rate");
  if (args.size() > 3)
    set.garble.seed = static_cast<uint32_t>(number(args[3], 0, 1'000'000'000, "seed"));
  return set;
}

using Need = Argument::Need;

// Argument keeps only a view of its help text, so the joined names need a constant that lives as
// long as the table.
constexpr auto kFaultKindNames = fault_names(", ", " or ");

// Entries are filled by position in the order of Spec's fields: after the parse function come the
// options, then shows_start_eeprom, then lists_faults. An entry that sets a flag but has no
// options therefore needs the empty {} between. The needs given to the arguments are what the
// parse functions rely on when they index their words.
constexpr Spec kCommands[] = {
    {"stop", "End the simulator.", "", {}, parse_stop},
    {"reset",
     "Power the QX off and on.",
     "RAM goes to its start values, the outputs low, the inputs are released and the keyboard\n"
     "behind the QX is reset. The EEPROM keeps its contents and the faults stay as they are.\n"
     "The trace is kept, with the reset marked in it: 'qxsim trace --since-reset' starts there.\n",
     {},
     parse_reset},
    {"status",
     "Show model, firmware, output mode, AUX pins, LEDs, inputs, fault.",
     "One 'NAME: VALUE' line each: the model and firmware, the output mode (COM STAT, RAM 16),\n"
     "and, when that is not 0, the program on the line that last set it, the AUX1 and AUX2\n"
     "pin levels (PORT A, RAM 5), the keyboard's LEDs as the PC last set them, the active\n"
     "inputs and any fault.\n",
     {},
     parse_status},
    {"peek",
     "Print RAM values, one 'ADDR VALUE' line each, both decimal.",
     "Addresses 0 to 255 are RAM, 256 to 511 high RAM. Numbers are decimal, or hex after 0x.\n",
     {Argument{"ADDR", "address, 0 to 511"},
      Argument{"COUNT", "how many values from ADDR on (default 1)", Need::optional}},
     parse_peek},
    {"poke",
     "Set RAM values directly, not through the line.",
     "Each VALUE after the first goes to the address after the one before: 'qxsim poke 29 18 71'\n"
     "sets 29 to 18 and 30 to 71. Numbers are decimal, or hex after 0x.\n",
     {Argument{"ADDR", "address, 0 to 511"},
      Argument{"VALUE", "0 to 255, for ADDR and the addresses after it", Need::one_or_more}},
     parse_poke},
    {"eeprom",
     "Print the 64 EEPROM bytes, or set one.",
     "Prints one 'INDEX CODE KEY' line each, CODE in hex. Byte N is the set-2 key code of\n"
     "input N, with bit 7 set for a key whose code follows an E0 prefix. Numbers are\n"
     "decimal, or hex after 0x.\n",
     {Argument{"INDEX", "0 to 63", Need::optional},
      Argument{"VALUE", "0 to 255", Need::with_previous}},
     parse_eeprom,
     {},
     true},
    {"input",
     "Make input N active or not.",
     "Inputs are numbered as labelled on the QX. While the QX's output to the computer is on,\n"
     "an active input presses the key of its EEPROM byte, and releases it when it goes off.\n",
     {Argument{"N", "0 to 39, or 0 to 63 on a 64-input QX"}, Argument{"STATE", "on or off"}},
     parse_input,
     {},
     true},
    {"type",
     "Type TEXT on the keyboard behind the QX.",
     "Each character is pressed and released, with Shift around capitals and shifted\n"
     "characters. Printable ASCII; newline, tab, backspace and Esc type their keys.\n",
     {Argument{"TEXT", "the characters to type"}},
     parse_type},
    {"key",
     "Have the keyboard behind the QX send set-2 bytes.",
     "Each BYTE in hex: 'qxsim key 1C F0 1C' presses and releases A, 'qxsim key E0 75'\n"
     "presses Up.\n",
     {Argument{"BYTE", "a byte in hex, 00 to FF", Need::one_or_more}},
     parse_key},
    {"fault",
     "Give the QX a fault of a real line, or take it away: 'fault KIND on|off'.",
     "Each KIND is on until switched off, whatever else is on. qxsim status shows the faults\n"
     "that are on, and the trace notes each byte they touch. Garble strikes RATE percent of the\n"
     "characters (default 25); the same SEED (default 1) garbles the same ones again.\n",
     {Argument{"KIND", kFaultKindNames.data()}, Argument{"STATE", "on or off"},
      Argument{"RATE", "for garble: percent of the characters garbled, 1 to 100", Need::optional},
      Argument{"SEED", "for garble: the seed of its choices", Need::optional}},
     parse_fault,
     {},
     false,
     true},
    {"settle",
     "Wait until the QX has sent all it has for the computer.",
     "Returns once nothing the QX or the keyboard behind it was sending is left to go out, so\n"
     "that the trace holds all of it. A program that goes on sending keeps it waiting.\n",
     {},
     parse_settle},
    {"trace",
     "Print the line's traffic since the simulator started.",
     "One byte a line: '>' PC to QX or '<' QX to PC, a space, the byte in hex, then what it\n"
     "means where known. A line that begins with '*' marks an event: a reset, a fault\n"
     "switched on or off, output the QX lost. The simulator keeps the latest 200000 lines.\n"
     "With --times each line begins with its time in seconds since the simulator started: when\n"
     "the byte's frame began on the line. --vcd FILE writes instead the waveform of the line's\n"
     "two wires, clk and data, at a 1 us timescale, for PulseView or sigrok-cli.\n",
     {},
     parse_trace,
     {Option{"--follow", "go on printing the traffic as it comes, until interrupted"},
      Option{"--since-reset", "only what came after the last reset"},
      Option{"--last", "only the last N lines (with --follow: then what comes)", "N"},
      Option{"--times", "each line after the time its byte went on the line"},
      Option{"--vcd", "write the bytes as a waveform of the two wires into FILE", "FILE"}}},
};
// The trace's help states the limit in words.
static_assert(Trace::kLimit == 200000, "say the new trace limit in trace's help");

const Option* option_named(const Spec& spec, std::string_view word) {
  for (const auto& option : spec.options)
    if (!option.name.empty() && option.name == word) return &option;
  return nullptr;
}

// Checks the number of arguments (the words that are no option of the command or its value)
// against the command's; the reason why not, or "".
std::string count_problem(const Spec& spec, const Args& args) {
  std::size_t given = 0;
  // Counts the words that are arguments. An option that takes a value also skips the word after
  // it, so 'trace --last 20' gives 0. Only the command's own options are recognised: for 'type
  // --times' the word is the TEXT.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const Option* option = option_named(spec, args[i]);
    if (option == nullptr)
      ++given;
    else if (!option->value.empty())
      ++i;
  }
  auto usage_note = [&] { return " (usage: qxsim " + usage(spec) + ")"; };
  std::size_t taken = 0;
  bool previous_given = true;
  // Hands the given words to the declared arguments from left to right; taken is how many are used
  // up so far. For 'peek 1 2 3', ADDR and COUNT take two of the three, and the one left over is
  // too many.
  for (const auto& argument : spec.arguments) {
    if (argument.name.empty()) break;
    bool left = taken < given;
    switch (argument.need) {
      case Need::optional:
        previous_given = previous_given && left;
        break;
      case Need::with_previous:
        // Reached only when the optional argument before it was given. 'eeprom 5' uses its one
        // word for INDEX, finds none left here and reports that VALUE is missing.
        if (previous_given && !left)
          return std::string(argument.name) + " is missing" + usage_note();
        break;
      case Need::required:
      case Need::one_or_more:
        if (!left) return std::string(argument.name) + " is missing" + usage_note();
        break;
    }
    // Once an optional argument is left out, those after it are not looked at. That is why
    // 'eeprom' alone does not complain about VALUE.
    if (!previous_given) break;
    // A one_or_more argument uses up all the remaining words, so it has to be the last in its
    // entry: a required one after it would be reported missing.
    taken = argument.need == Need::one_or_more ? given : taken + 1;
  }
  return taken < given ? "too many arguments" + usage_note() : "";
}

}  // namespace

std::span<const Spec> commands() { return kCommands; }

const Spec* find(std::string_view name) {
  // The pointer leads into the constant table, so it stays valid; nullptr means there is no such
  // command.
  for (const auto& spec : kCommands)
    if (spec.name == name) return &spec;
  return nullptr;
}

std::string usage(const Spec& spec, bool with_options) {
  std::string text(spec.name);
  for (const auto& option : spec.options) {
    if (option.name.empty() || !with_options) break;
    text += " [" + std::string(option.name);
    if (!option.value.empty()) text += " " + std::string(option.value);
    text += "]";
  }
  int open = 0;
  for (const auto& argument : spec.arguments) {
    if (argument.name.empty()) break;
    if (argument.need == Need::optional) {
      // The bracket stays open until the end, so that later arguments nest inside it: RATE and
      // SEED become '[RATE [SEED]]'. A with_previous argument opens none of its own, which gives
      // '[INDEX VALUE]'. The closing brackets are added together at the return.
      text += " [";
      ++open;
    } else {
      text += " ";
    }
    text += argument.name;
    if (argument.need == Need::one_or_more) text += "...";
  }
  return text + std::string(open, ']');
}

std::variant<Command, std::string> parse(std::string_view name, const Args& args) {
  const Spec* spec = find(name);
  if (spec == nullptr) return "unknown command " + quoted(name);
  try {
    // The count must be checked before the command's own parse function runs, since that one
    // indexes args without looking at the size.
    std::string problem = count_problem(*spec, args);
    if (!problem.empty()) throw Bad(problem);
    return spec->parse(args);
  } catch (const Bad& bad) {
    return std::string(name) + ": " + bad.what();
  }
}

}  // namespace qxsim::control
