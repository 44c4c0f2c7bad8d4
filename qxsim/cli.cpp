#include "qxsim/cli.h"

#include <CLI/CLI.hpp>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "qxsim/background.h"
#include "qxsim/client.h"
#include "qxsim/control.h"
#include "qxsim/help.h"
#include "qxsim/panel.h"
#include "qxsim/server.h"
#include "wire/paths.h"

namespace qxsim {

namespace {

constexpr int kUsageError = 2;

struct Word {
  const char* name;
  const char* help;
  bool required;
  bool many;
};

// An option of a control command, passed on to the simulator as typed ("--last", "20").
struct Flag {
  const char* name;
  const char* help;
  const char* value;  // the name of its value, or nullptr for a flag without one
};

struct ControlCommand {
  const char* name;
  const char* summary;  // one line in qxsim --help
  const char* details;  // below the usage of qxsim NAME --help
  std::array<Word, 4> words;
  bool shows_start_eeprom = false;
  std::array<Flag, 3> flags{};
  bool lists_faults = false;
};

constexpr Word kNone{nullptr, nullptr, false, false};

// The commands that act on a running simulator; their words are checked by control::parse.
constexpr ControlCommand kControlCommands[] = {
    {"stop", "End the simulator.", "", {kNone, kNone, kNone, kNone}},
    {"reset",
     "Power the QX off and on.",
     "RAM goes to its start values, the outputs low, the inputs are released, the keyboard\n"
     "behind the QX is reset and the trace emptied. The EEPROM keeps its contents.\n",
     {kNone, kNone, kNone, kNone}},
    {"status",
     "Show model, firmware, output mode, AUX pins, LEDs, inputs, fault.",
     "One 'NAME: VALUE' line each: the model and firmware, the output mode (COM STAT, RAM 16),\n"
     "the AUX1 and AUX2 pin levels (PORT A, RAM 5), the keyboard's LEDs as the PC last set\n"
     "them, the active inputs and any fault.\n",
     {kNone, kNone, kNone, kNone}},
    {"peek",
     "Print RAM values, one 'ADDR VALUE' line each, both decimal.",
     "Addresses 0 to 255 are RAM, 256 to 511 high RAM. Numbers are decimal, or hex after 0x.\n",
     {Word{"ADDR", "address, 0 to 511", true, false},
      Word{"COUNT", "how many values from ADDR on (default 1)", false, false}, kNone, kNone}},
    {"poke",
     "Set a RAM value directly, not through the line.",
     "Numbers are decimal, or hex after 0x.\n",
     {Word{"ADDR", "address, 0 to 511", true, false}, Word{"VALUE", "0 to 255", true, false}, kNone,
      kNone}},
    {"eeprom",
     "Print the 64 EEPROM bytes, or set one.",
     "Prints one 'INDEX CODE KEY' line each, CODE in hex. Byte N is the set-2 key code of\n"
     "input N, with bit 7 set for a key whose code follows an E0 prefix. Numbers are\n"
     "decimal, or hex after 0x.\n",
     {Word{"INDEX", "0 to 63", false, false}, Word{"VALUE", "0 to 255", false, false}, kNone,
      kNone},
     true},
    {"input",
     "Make input N active or not.",
     "Inputs are numbered as labelled on the QX. While the QX's output to the computer is on,\n"
     "an active input presses the key of its EEPROM byte, and releases it when it goes off.\n",
     {Word{"N", "0 to 39, or 0 to 63 on a 64-input QX", true, false},
      Word{"STATE", "on or off", true, false}, kNone, kNone},
     true},
    {"type",
     "Type TEXT on the keyboard behind the QX.",
     "Each character is pressed and released, with Shift around capitals and shifted\n"
     "characters. Printable ASCII; newline, tab, backspace and Esc type their keys.\n",
     {Word{"TEXT", "the characters to type", true, false}, kNone, kNone, kNone}},
    {"key",
     "Have the keyboard behind the QX send set-2 bytes.",
     "Each BYTE in hex: 'qxsim key 1C F0 1C' presses and releases A, 'qxsim key E0 75'\n"
     "presses Up.\n",
     {Word{"BYTE", "a byte in hex, 00 to FF", true, true}, kNone, kNone, kNone}},
    {"fault",
     "Give the QX a fault of a real line, or take it away: 'fault KIND on|off'.",
     "Each KIND is on until switched off, whatever else is on. qxsim status shows the faults\n"
     "that are on, and the trace notes each byte they touch. Garble strikes RATE percent of the\n"
     "characters (default 25); the same SEED (default 1) garbles the same ones again.\n",
     {Word{"KIND", "silent, drop-ack, garble, stuck-shift or hang-up", true, false},
      Word{"STATE", "on or off", true, false},
      Word{"RATE", "for garble: percent of the characters garbled, 1 to 100", false, false},
      Word{"SEED", "for garble: the seed of its choices", false, false}},
     false,
     {},
     true},
    {"trace",
     "Print the line's traffic since the simulator started.",
     "One byte a line: '>' PC to QX or '<' QX to PC, a space, the byte in hex, then what it\n"
     "means where known. A line that begins with '*' marks an event: a reset, a fault\n"
     "switched on or off, output the QX lost. The simulator keeps the latest 200000 lines.\n",
     {kNone, kNone, kNone, kNone},
     false,
     {Flag{"--follow", "go on printing the traffic as it comes, until interrupted", nullptr},
      Flag{"--since-reset", "only what came after the last reset", nullptr},
      Flag{"--last", "only the last N lines (with --follow: then what comes)", "N"}}},
};

constexpr const char* kSocketHelp =
    "the simulator's socket (default: the one QX_LINE names, else the per-user socket)";

bool firmware_ok(const std::string& text) {
  auto digit = [&](std::size_t i) { return std::isdigit(static_cast<unsigned char>(text[i])); };
  return text.size() == 4 && digit(0) && text[1] == '.' && digit(2) && digit(3);
}

std::string socket_path(const std::string& given) {
  std::string path = given.empty() ? wire::socket_from_environment() : given;
  return std::filesystem::absolute(path).lexically_normal().string();
}

struct Serving {
  std::string socket;
  int model = 0;
  std::string firmware;
  std::string hex_case = "lower";
  bool needs_ack = false;
  bool userio = false;
  bool translated = false;
};

CLI::App* add_serving(CLI::App& app, const char* name, const char* help, Serving& serving) {
  CLI::App* command = app.add_subcommand(name, help);
  command->footer(serving_footer());
  command->add_option("--socket", serving.socket, kSocketHelp)->type_name("PATH");
  command->add_option("--model", serving.model, "inputs of the QX: 40 or 64")
      ->check(CLI::IsMember({40, 64}))
      ->default_str(std::to_string(serving.model));
  command
      ->add_option("--firmware", serving.firmware, "the firmware revision the QX reports, as X.YZ")
      ->check(CLI::Validator(
          [](std::string& text) { return firmware_ok(text) ? "" : "expected X.YZ, such as 1.03"; },
          "X.YZ"))
      ->default_str(serving.firmware);
  command
      ->add_option("--hex-case", serving.hex_case,
                   "the case of the hex digits the QX types: lower, or upper (with Shift)")
      ->check(CLI::IsMember({"lower", "upper"}))
      ->default_str(serving.hex_case);
  command->add_flag("--needs-ack", serving.needs_ack,
                    "drop a byte that arrives before the previous one was acknowledged, as the "
                    "PCs do that need the ACK wait");
  return command;
}

ServeOptions serve_options(const Serving& serving, bool announce) {
  ServeOptions options;
  // On a kernel port the socket is by default the node's own, known once serio_raw has bound.
  options.socket = serving.userio && serving.socket.empty() ? "" : socket_path(serving.socket);
  options.userio = serving.userio;
  options.translated = serving.translated;
  options.device.model = serving.model;
  options.device.firmware = serving.firmware;
  options.device.hex_upper = serving.hex_case == "upper";
  options.device.needs_ack = serving.needs_ack;
  options.announce = announce;
  return options;
}

int usage_error(const std::string& message) {
  std::fprintf(stderr, "qxsim: %s\nRun 'qxsim --help' for more.\n", message.c_str());
  return kUsageError;
}

}  // namespace

int cli_main(int argc, char* argv[]) {
  CLI::App app{"qxsim: a simulated QX on the PC keyboard line, for the QX support programs.",
               "qxsim"};
  app.require_subcommand(1);

  Options defaults;
  Serving serving;
  serving.model = defaults.model;
  serving.firmware = defaults.firmware;
  CLI::App* serve_command =
      add_serving(app, "serve", "Run the simulator in the foreground until stopped.", serving);
  CLI::Option* userio = serve_command->add_flag(
      "--userio", serving.userio,
      "serve on a serio port made through /dev/userio (root), as behind a PC's keyboard port: "
      "binds serio_raw to it, prints the node on standard output, and takes the commands on "
      "the node's own per-user socket unless --socket is given");
  serve_command
      ->add_flag("--translated", serving.translated,
                 "with --userio: a port of type 06, whose codes the 8042 translates to set 1, "
                 "instead of 01 (direct mode)")
      ->needs(userio);
  std::string panel_socket;
  CLI::App* panel_command =
      app.add_subcommand("panel", "Show the QX's front panel, full screen, as it runs; q quits.");
  panel_command->add_option("--socket", panel_socket, kSocketHelp)->type_name("PATH");
  panel_command->footer(
      "Shows the model and firmware, COM STAT and its mode, the AUX pins, the keyboard's LEDs,\n"
      "every input, the faults that are on and the latest line traffic, redrawn as they change.\n"
      "Type an input's number and Enter to turn it on or off; q quits.\n");
  CLI::App* start_command = add_serving(
      app, "start", "Run the simulator in the background; returns once it listens.", serving);

  struct Parsed {
    CLI::App* app;
    const ControlCommand* spec;
    std::string socket;
    std::array<std::vector<std::string>, 4> words;
    std::array<bool, 3> flags{};
    std::array<std::string, 3> flag_values;
  };
  std::vector<Parsed> controls(std::size(kControlCommands));
  for (std::size_t i = 0; i < std::size(kControlCommands); ++i) {
    const ControlCommand& spec = kControlCommands[i];
    Parsed& parsed = controls[i];
    parsed.spec = &spec;
    parsed.app = app.add_subcommand(spec.name, spec.summary);
    parsed.app->footer(std::string(spec.details) +
                       (spec.shows_start_eeprom ? "\n" + start_eeprom_table() : "") +
                       (spec.lists_faults ? "\n" + fault_table() : ""));
    parsed.app->add_option("--socket", parsed.socket, kSocketHelp)->type_name("PATH");
    for (std::size_t w = 0; w < spec.words.size(); ++w) {
      const Word& word = spec.words[w];
      if (word.name == nullptr) continue;
      CLI::Option* option = parsed.app->add_option(word.name, parsed.words[w], word.help);
      // A vector takes every word left unless told how many are its own.
      option->type_name("")
          ->expected(word.many ? -1 : 1)
          ->type_size(1)
          ->allow_extra_args(word.many);
      if (word.required) option->required();
    }
    for (std::size_t f = 0; f < spec.flags.size(); ++f) {
      const Flag& flag = spec.flags[f];
      if (flag.name == nullptr) continue;
      if (flag.value == nullptr)
        parsed.app->add_flag(flag.name, parsed.flags[f], flag.help);
      else
        parsed.app->add_option(flag.name, parsed.flag_values[f], flag.help)->type_name(flag.value);
    }
  }

  app.footer(help_footer());
  // Else a first word that names no command is reported as a command missing.
  if (argc > 1 && argv[1][0] != '-' &&
      app.get_subcommands([&](CLI::App* command) { return command->get_name() == argv[1]; })
          .empty())
    return usage_error("unknown command '" + std::string(argv[1]) + "'");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(error);
    return usage_error(error.what());
  }

  if (serve_command->parsed()) return serve(serve_options(serving, true), [] {});
  if (start_command->parsed()) return start_in_background(serve_options(serving, false));
  if (panel_command->parsed()) return run_panel(socket_path(panel_socket));
  for (const Parsed& parsed : controls) {
    if (!parsed.app->parsed()) continue;
    std::vector<std::string> words;
    for (const auto& values : parsed.words) words.insert(words.end(), values.begin(), values.end());
    for (std::size_t f = 0; f < parsed.spec->flags.size(); ++f) {
      const Flag& flag = parsed.spec->flags[f];
      if (flag.name == nullptr) continue;
      if (flag.value == nullptr && parsed.flags[f]) words.push_back(flag.name);
      if (flag.value != nullptr && parsed.app->count(flag.name) > 0) {
        words.push_back(flag.name);
        words.push_back(parsed.flag_values[f]);
      }
    }
    auto checked = control::parse(parsed.spec->name, words);
    if (auto* why = std::get_if<std::string>(&checked)) return usage_error(*why);
    return run_remote(socket_path(parsed.socket), parsed.spec->name, words);
  }
  return usage_error("no command given");
}

}  // namespace qxsim
