/*
 * Parses the control commands and carries them out on a Device. The function parse finds the name
 * in a table, checks the number of words and calls the entry's function, which builds a typed
 * Command or throws Bad; parse turns that into an error text. The function execute then visits the
 * Command with Runner, which calls the Device and returns an Outcome holding text or an error.
 * Limits that hold for both models are checked while parsing, and those that depend on the device
 * while executing. The remaining functions put status, key codes and trace into words.
 */
#include "qxsim/control.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "ps2/ps2.h"

namespace qxsim::control {

namespace {

constexpr int kRamSize = 512;  // 256 low and 256 high
constexpr int kEepromSize = 64;
constexpr int kInputs = 64;  // of the larger model

using Args = std::vector<std::string>;

// A bad argument; its text is the one line the user sees.
struct Bad : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// Decimal, or hex after 0x.
int number(std::string_view text, int low, int high, std::string_view what) {
  int base = 10;
  std::string_view digits = text;
  // from_chars does not take the prefix itself, so it is cut off first. A bare "0x" leaves no
  // digits and is refused below as not a number.
  if (digits.starts_with("0x") || digits.starts_with("0X")) {
    base = 16;
    digits.remove_prefix(2);
  }
  int value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  // from_chars stops at the first character it cannot use, so the end must be reached: "12a" is
  // not a number. A value too large for an int still consumes its digits, so it passes here and
  // gets the range message instead.
  if (digits.empty() || error == std::errc::invalid_argument ||
      end != digits.data() + digits.size())
    throw Bad(std::string(what) + " " + quoted(text) + " is not a number");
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
uint8_t hex_byte(std::string_view text) {
  std::string_view digits = text;
  if (digits.starts_with("0x") || digits.starts_with("0X")) digits.remove_prefix(2);
  unsigned value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  // The limit of two digits, prefix not counted, keeps the value within a byte: "A" gives 0x0A and
  // "0x1C" gives 0x1C, while "01C" is refused.
  if (digits.empty() || digits.size() > 2 || error != std::errc() ||
      end != digits.data() + digits.size())
    throw Bad("key code " + quoted(text) + " is not a byte in hex (00 to FF)");
  return static_cast<uint8_t>(value);
}

// The unused parameter gives these functions the signature the table needs; the table lets no
// words through to them.
Command parse_reset(const Args&) { return Reset{}; }
Command parse_status(const Args&) { return ShowStatus{}; }
// The options may come in any order, and a repeated --last overrides the earlier one. A --last
// with no word after it fails the test for a following word and ends in the error.
Command parse_trace(const Args& args) {
  ShowTrace trace;
  for (auto arg = args.begin(); arg != args.end(); ++arg) {
    if (*arg == "--follow") {
      trace.follow = true;
    } else if (*arg == "--since-reset") {
      trace.since_reset = true;
    } else if (*arg == "--last" && std::next(arg) != args.end()) {
      // Steps onto the number, so that the loop does not take it for an option.
      ++arg;
      trace.last = number(*arg, 0, static_cast<int>(Device::kTraceLimit), "--last");
    } else {
      throw Bad("takes --follow, --since-reset and --last N, not " + quoted(*arg));
    }
  }
  return trace;
}
Command parse_stop(const Args&) { return Stop{}; }

// Like the other parse functions, this one indexes args without looking, because the table has
// already made sure that the required words are there.
Command parse_peek(const Args& args) {
  int address = number(args[0], 0, kRamSize - 1, "address");
  int count = args.size() > 1 ? number(args[1], 1, kRamSize, "count") : 1;
  // The last address read is address + count - 1, so a sum of exactly 512 is allowed: 510 with a
  // count of 2 reads 510 and 511, and a count of 3 is refused.
  if (address + count > kRamSize)
    throw Bad(std::to_string(count) + " values from address " + std::to_string(address) +
              " run past the last address, " + std::to_string(kRamSize - 1));
  return Peek{address, count};
}

// The words are read from left to right, as braces guarantee, so a bad address is reported before
// a bad value. The range 0 to 255 means the cast loses nothing.
Command parse_poke(const Args& args) {
  return Poke{number(args[0], 0, kRamSize - 1, "address"),
              static_cast<uint8_t>(number(args[1], 0, 255, "value"))};
}

Command parse_eeprom(const Args& args) {
  if (args.empty()) return ShowEeprom{};
  // The table allows from none to two words, so a single one has to be refused here.
  if (args.size() != 2) throw Bad("takes no arguments, or an INDEX and a VALUE");
  return SetEeprom{number(args[0], 0, kEepromSize - 1, "index"),
                   static_cast<uint8_t>(number(args[1], 0, 255, "value"))};
}

Command parse_input(const Args& args) {
  return SetInput{number(args[0], 0, kInputs - 1, "input"), on_off(args[1])};
}

// The whole text is checked first, so one character without a key rejects the command before
// anything is typed.
Command parse_type(const Args& args) {
  for (char c : args[0]) {
    if (!ps2::stroke_for_char(c)) {
      std::array<char, 8> code{};
      // The character is shown by its code, as it may not be printable. Without the cast a
      // negative char would widen to eight digits, more than the array holds.
      std::snprintf(code.data(), code.size(), "0x%02X", static_cast<unsigned char>(c));
      throw Bad(std::string("no key types the character ") + code.data());
    }
  }
  return Type{args[0]};
}

// A word that is not a byte rejects the whole sequence; otherwise the bytes are kept in the order
// given.
Command parse_key(const Args& args) {
  Key key;
  for (const auto& arg : args) key.set2.push_back(hex_byte(arg));
  return key;
}

Command parse_fault(const Args& args) {
  auto fault = fault_by_name(args[0]);
  if (!fault) {
    // The list in the message is built from the table of faults, so it follows that table when a
    // kind is added.
    std::string kinds;
    for (const auto& kind : kFaultKinds)
      kinds += (kinds.empty() ? "" : ", ") + std::string(kind.name);
    throw Bad("unknown fault " + quoted(args[0]) + " (there are: " + kinds + ")");
  }
  // The empty braces leave the garble settings at their defaults, which the optional words below
  // replace one by one. "garble on 10" sets the rate to 10 and keeps the default seed; "garble off
  // 10" is refused.
  SetFault set{*fault, on_off(args[1]), {}};
  if (args.size() > 2 && !(set.fault == Fault::garble && set.on))
    throw Bad("only 'garble on' takes a RATE and a SEED");
  if (args.size() > 2) set.garble.percent = number(args[2], 1, 100, "rate");
  if (args.size() > 3)
    set.garble.seed = static_cast<uint32_t>(number(args[3], 0, 1'000'000'000, "seed"));
  return set;
}

// One command as parse sees it. `least` and `most` count the words after the name, and `parse` is
// called only with a number of words within them, so a function that indexes args depends on its
// `least`.
struct Entry {
  std::string_view name;
  std::string_view synopsis;
  std::size_t least;
  std::size_t most;
  Command (*parse)(const Args&);
};

// The upper limit for a command whose last argument repeats.
constexpr std::size_t kMany = 4096;

// The limit of 4 for trace is its two flags plus --last and its number. An entry added here also
// needs a type in Command and an overload in Runner.
constexpr Entry kCommands[] = {
    {"reset", "", 0, 0, parse_reset},
    {"status", "", 0, 0, parse_status},
    {"peek", "ADDR [COUNT]", 1, 2, parse_peek},
    {"poke", "ADDR VALUE", 2, 2, parse_poke},
    {"eeprom", "[INDEX VALUE]", 0, 2, parse_eeprom},
    {"input", "N on|off", 2, 2, parse_input},
    {"type", "TEXT", 1, 1, parse_type},
    {"key", "BYTE...", 1, kMany, parse_key},
    {"fault", "KIND on|off [RATE [SEED]]", 2, 4, parse_fault},
    {"trace", "[--follow] [--since-reset] [--last N]", 0, 4, parse_trace},
    {"stop", "", 0, 0, parse_stop},
};

// The mask keeps the text to two digits, which with the closing null fit the array.
std::string hex2(unsigned value) {
  std::array<char, 4> text{};
  std::snprintf(text.data(), text.size(), "%02X", value & 0xFF);
  return text.data();
}

// The bits of COM STAT that change what reaches the computer.
struct ComStatBit {
  uint8_t mask;
  std::string_view name;
  std::string_view effect;
};
constexpr ComStatBit kComStatBits[] = {
    {0x04, "COMOUT DIS", "no key codes to the computer"},
    {0x10, "HEXALL", "key codes typed as hex digits"},
};

struct Led {
  uint8_t mask;
  std::string_view name;
};
constexpr Led kLeds[] = {
    {ps2::kLedNum, "Num"}, {ps2::kLedCaps, "Caps"}, {ps2::kLedScroll, "Scroll"}};

// "1C A", "F5 Up": an EEPROM key code with the key it names (bit 7: after an E0 prefix).
std::string key_code(uint8_t code) {
  std::string text = hex2(code);
  // Null when no key has this code; then the hex digits stand alone.
  const ps2::Key* key = eeprom_key(code);
  if (key != nullptr) text += " " + std::string(key->name);
  return text;
}

std::string status_text(const Status& status) {
  std::string text = "model: " + std::to_string(status.model) + " inputs\n";
  text += "firmware: " + status.firmware + "\n";
  text += "COM STAT: " + hex2(status.com_stat) + " (" + com_stat_mode(status.com_stat) + ")\n";
  text += "AUX1: " + aux1_level(status) + "\n";
  text += "AUX2: " + aux2_level(status) + "\n";
  text += "LEDs: " + led_names(status.leds) + "\n";
  std::string inputs;
  for (int n : status.active_inputs) inputs += (inputs.empty() ? "" : " ") + std::to_string(n);
  text += "active inputs: " + (inputs.empty() ? std::string("none") : inputs) + "\n";
  text += "fault: " + status.faults.describe() + "\n";
  // This line appears only while the keyboard is disabled, so the number of lines varies.
  if (!status.keyboard_scanning) text += "keyboard: disabled by the computer (F5)\n";
  return text;
}

Outcome failed(std::string why) { return Outcome{false, {}, std::move(why)}; }

constexpr const char* kKeyboardDisabled =
    "the keyboard is disabled (the computer sent it F5): it sends no keys until F4 or a reset";

// Carries out a Command through std::visit, which does not compile unless each kind has an
// overload. An empty Outcome means success with nothing to print.
struct Runner {
  Device& device;
  Micros now;

  Outcome operator()(const Reset&) {
    device.reset();
    return {};
  }
  Outcome operator()(const ShowStatus&) { return {true, status_text(device.status()), {}}; }
  Outcome operator()(const Peek& peek) {
    std::string text;
    // parse_peek has checked that the range ends within the RAM. Address and value are both
    // printed in decimal, one pair to a line.
    for (int address = peek.address; address < peek.address + peek.count; ++address)
      text += std::to_string(address) + " " + std::to_string(device.peek(address)) + "\n";
    return {true, text, {}};
  }
  Outcome operator()(const Poke& poke) {
    device.poke(poke.address, poke.value, now);
    return {};
  }
  Outcome operator()(const ShowEeprom&) {
    std::string text;
    for (int index = 0; index < kEepromSize; ++index)
      text += std::to_string(index) + " " + key_code(device.eeprom(index)) + "\n";
    return {true, text, {}};
  }
  Outcome operator()(const SetEeprom& set) {
    device.set_eeprom(set.index, set.value);
    return {};
  }
  Outcome operator()(const SetInput& set) {
    int inputs = device.options().model;
    // The parser knows no device and allows the inputs of the larger model. On a QX with 40
    // inputs, 40 to 63 get this far and are refused here.
    if (set.input >= inputs)
      return failed("input " + std::to_string(set.input) +
                    " is not on this QX: it has inputs 0 to " + std::to_string(inputs - 1));
    device.set_input(set.input, set.active, now);
    return {};
  }
  Outcome operator()(const Type& type) {
    return device.type(type.text, now) ? Outcome{} : failed(kKeyboardDisabled);
  }
  Outcome operator()(const Key& key) {
    return device.keyboard_send(key.set2, now) ? Outcome{} : failed(kKeyboardDisabled);
  }
  Outcome operator()(const SetFault& set) {
    // The garble settings are passed for every fault; for the others they are just the defaults.
    device.set_fault(set.fault, set.on, set.garble);
    return {};
  }
  Outcome operator()(const ShowTrace& trace) {
    // Formats what the trace holds at this moment; `follow` plays no part here.
    return {true, format_trace(device.trace(trace_start(device, trace))), {}};
  }
  // Leaves the device as it is and only reports success.
  Outcome operator()(const Stop&) { return {}; }
};

}  // namespace

// Only the bits in the table count: 0x14 names both entries, parted by a comma, while 0x01 reads
// as key codes passed through.
std::string com_stat_mode(uint8_t com_stat) {
  std::string mode;
  for (const auto& bit : kComStatBits) {
    if ((com_stat & bit.mask) == 0) continue;
    mode += (mode.empty() ? "" : ", ") + std::string(bit.name) + ": " + std::string(bit.effect);
  }
  return mode.empty() ? "key codes passed through" : mode;
}

std::string aux1_level(const Status& status) { return status.aux1_high ? "high" : "low"; }

std::string aux2_level(const Status& status) { return status.aux2_hi_z ? "high impedance" : "low"; }

// Bits without an entry in the table are ignored, so a value with none of the three set reads
// "off".
std::string led_names(uint8_t leds) {
  std::string names;
  for (const auto& led : kLeds)
    if (leds & led.mask) names += (names.empty() ? "" : " ") + std::string(led.name);
  return names.empty() ? "off" : names;
}

// Returns the Command, or the error as text. "peek" alone gives "usage: qxsim peek ADDR [COUNT]",
// and "peek 600" gives "peek: address '600' is out of range (0 to 511)".
std::variant<Command, std::string> parse(std::string_view name, const Args& args) {
  for (const auto& entry : kCommands) {
    if (entry.name != name) continue;
    if (args.size() < entry.least || args.size() > entry.most) {
      std::string usage = std::string(entry.name);
      if (!entry.synopsis.empty()) usage += " " + std::string(entry.synopsis);
      return "usage: qxsim " + usage;
    }
    try {
      return entry.parse(args);
    } catch (const Bad& bad) {
      return std::string(name) + ": " + bad.what();
    }
  }
  return "unknown command " + quoted(name);
}

// An exception from the device becomes a failed Outcome with its text, so the caller has one kind
// of error to handle.
Outcome execute(Device& device, const Command& command, Micros now) {
  try {
    return std::visit(Runner{device, now}, command);
  } catch (const std::exception& error) {
    return failed(error.what());
  }
}

// Bit 7 stands for the E0 prefix and is taken off before the lookup: 0xF5 is looked up as 0x75
// with the prefix, 0x1C as it is without.
const ps2::Key* eeprom_key(uint8_t code) {
  bool extended = (code & 0x80) != 0;
  return ps2::key_by_set2(extended ? code & 0x7F : code, extended);
}

// Writes one line for each entry. An entry with the direction '*' has no byte to show, so its
// meaning follows directly.
std::string format_trace(std::span<const TraceLine> trace) {
  std::string text;
  for (const auto& line : trace) {
    text += line.direction;
    if (line.direction != '*') text += " " + hex2(line.byte);
    if (!line.meaning.empty()) text += " " + line.meaning;
    text += "\n";
  }
  return text;
}

// Gives the position of the first line to show. --last counts back from the end but never past the
// start already chosen: with the reset at 8 and the end at 10, --last 3 still starts at 8, while
// --last 1 starts at 9. A --last of 0 shows nothing.
std::size_t trace_start(const Device& device, const ShowTrace& trace) {
  std::size_t start = trace.since_reset ? device.trace_since_reset() : device.trace_begin();
  if (trace.last && device.trace_end() - start > *trace.last)
    start = device.trace_end() - *trace.last;
  return start;
}

}  // namespace qxsim::control
