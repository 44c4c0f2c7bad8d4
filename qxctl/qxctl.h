// qxctl: the QX's operations for scripts, one subcommand each, over the link library the six
// programs use. This header is what the subcommands share: the parsed command line, where results
// and errors go, and the steps several of them take.
#pragma once

#include <chrono>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pc/console.h"
#include "pc/run.h"
#include "qxio/qxio.h"

namespace qxctl {

// Exit codes.
inline constexpr int kDone = 0;
inline constexpr int kFailed = 1;  // the QX did not answer, a read-back differed, or no such input
inline constexpr int kUsage = 2;   // nothing has been sent
inline constexpr int kNoLine =
    69;  // EX_UNAVAILABLE, as the programs end when the line cannot be had

// Where a subcommand writes and what it reads the time from.
struct Context {
  pc::Console& out;  // results, on standard output
  pc::Console& err;  // one line for each error, on standard error
  std::function<std::chrono::system_clock::time_point()> wall_clock =
      std::chrono::system_clock::now;
  std::function<std::chrono::nanoseconds()> monotonic_clock = [] {
    return std::chrono::steady_clock::now().time_since_epoch();
  };
};

struct Subcommand;
// The command line, parsed and checked before anything is sent.
struct Invocation {
  const Subcommand* command = nullptr;
  // As typed: the subcommand's arguments and the options that take numbers.
  std::vector<std::string> words;
  std::string line;
  std::string ack_ms = "60";
  std::string interval_ms = "100";
  std::string count = "0";
  std::string idle_timeout = "0";
  bool verbose = false;
  bool json = false;
  bool numeric = false;
  bool verify = false;
  bool force = false;
  bool clear = false;
  bool utc = false;
  bool monotonic = false;
  // What the checks made of them.
  std::vector<int> numbers;                 // addresses, inputs or the AUX level
  std::vector<std::pair<int, int>> writes;  // set's address and value pairs
  int ack_hundredths = 6;
  int interval_hundredths = 10;
  long changes = 0;     // watch -n; 0 for no limit
  long idle_limit = 0;  // watch --idle-timeout in hundredths; 0 for none
};

// One option or the arguments of a subcommand, as its command line takes them: a table that
// cli.cpp alone hands to CLI11, whose inline code would else be compiled again with every
// subcommand.
struct Option {
  enum Kind { kArguments, kFlag, kValue };
  Kind kind;
  const char* names;  // "--json", "-n,--count"; the arguments' name in the help ("ADDR")
  const char* description;
  bool Invocation::*flag = nullptr;          // kFlag: set when given
  std::string Invocation::*value = nullptr;  // kValue: the value as typed
  const char* type_name = nullptr;           // kValue: the value's name in the help ("MS")
  bool required = false;                     // kArguments: at least one
  int at_most = 0;                           // kArguments: how many it takes; 0 for any
  const char* excludes = nullptr;            // an option before it that it cannot be given with
};

// One subcommand: its name, its options, the check of its arguments and what it does.
struct Subcommand {
  const char* name;
  const char* summary;
  // Its options and arguments, in the order its help lists them.
  std::span<const Option> options;
  // Checks and converts the arguments: the text of a usage error, or "".
  std::string (*check)(Invocation& invocation);
  // Runs on the installed machine and gives the exit code.
  int (*run)(const Invocation& invocation, Context& context);
  // What it puts back when it is stopped; nullptr when it switches nothing off.
  const pc::Restore* restore = nullptr;
};

extern const Subcommand info_command;
extern const Subcommand get_command;
extern const Subcommand set_command;
extern const Subcommand dump_command;
extern const Subcommand flags_command;
extern const Subcommand inputs_command;
extern const Subcommand watch_command;
extern const Subcommand aux_command;
extern const Subcommand eeprom_command;

// The command line parsed: the invocation, or the exit code of a command line that has been
// answered already (help, version: 0; a usage error: 2, told on `context.err`).
struct Parsed {
  Invocation invocation;
  int answered = -1;  // -1: run the invocation
};
Parsed parse(int argc, char* argv[], Context& context);

// Runs a parsed invocation on the installed machine; stopped, it puts back what it switched off.
pc::Ending run(const Invocation& invocation, Context& context);

// The whole process: parse, open the line, run.
int process_main(int argc, char* argv[]);

// ---- Steps the subcommands share

// The option every printing subcommand takes, and --numeric of get and inputs.
constexpr Option json_option(const char* description = "print one JSON document") {
  return {.kind = Option::kFlag,
          .names = "--json",
          .description = description,
          .flag = &Invocation::json};
}
constexpr Option numeric_option() {
  return {.kind = Option::kFlag,
          .names = "--numeric",
          .description = "print bare values, one a line",
          .flag = &Invocation::numeric,
          .excludes = "--json"};
}

// The check of a subcommand that takes no arguments: every command line CLI11 took will do.
std::string no_arguments(Invocation& invocation);

// A number in decimal or with 0x; false for anything else or one outside `low` to `high`.
bool read_number(std::string_view text, long low, long high, long& number);
// Reads every argument as a number from `low` to `high` into `invocation.numbers`: "" or the
// usage error, which names the argument as `what` ("address").
std::string read_numbers(Invocation& invocation, long low, long high, const char* what);

// Writes results.
void print(Context& context, std::string_view text);
void print_json(Context& context, const nlohmann::json& document);
// The result as --json asks for it: the document, else the text.
void show(const Invocation& invocation, Context& context, const nlohmann::json& document,
          const std::string& text);
// Tells an error ("qxctl: ...") and gives `code`.
int fail(Context& context, const std::string& message, int code = kFailed);

// Each reply character of a read is waited for this long, in hundredths, as the programs wait.
inline constexpr int16_t kReplyLimit = 50;

// Reads RAM 0 to 255 with the library's retries: false, told, when the QX did not answer.
bool read_register(Context& context, int address, int& value);
// The register map is filled before a subcommand runs.
// The register's name, "" for an address the map names not.
std::string register_name(int address);
// The texts of the bits set in `value` at `address`: bit names and flags, bit 7 first.
std::vector<std::string> set_bits(int address, int value);
// A register as the text shows it: address, name (as wide as the longest up to RAM `last`, so
// that the values stand in one column), value in decimal and hex.
std::string register_row(int address, int value, int last);
// "0x1D".
std::string hex(int value);

// The output to the computer switched off around reads of the inputs, as INBITS does: false, told,
// when it could not be switched (it is then back on).
bool output_off(Context& context);
// Back on: false, told, when it could not be verified.
bool output_on(Context& context);

// Clears the error flags FREAK_L and FREAK_H.
void clear_flags();

// The inputs as `inputs` and `watch` report them: every input the QX has, or those named.
struct Inputs {
  std::vector<int> numbers;
  std::vector<bool> active;  // one for each of `numbers`
  int count = 0;             // the inputs the QX has: 40 or 64
};
// Reads the input state (the output off around it already) and takes the inputs named in
// `invocation.numbers`, or all: false, told, when the read failed or names an input the QX has not.
bool read_inputs(const Invocation& invocation, Context& context, Inputs& inputs);
// The numbers of inputs take 0 to 63.
inline constexpr int kLastInput = 63;

}  // namespace qxctl
