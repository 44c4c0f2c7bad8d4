/*
 * Turns the command line into one action: serving in the foreground or background, showing the
 * panel, decoding a capture, or sending one request to a running simulator. cli_main declares the
 * subcommands to CLI11 with variables bound to their options, parses once, then asks which
 * subcommand was parsed and acts on its variables. The control commands are declared from a table,
 * and CLI11 only sorts their words; these are gathered into one flat list, checked by
 * control::parse, and sent over the socket as words. The bound variables have to stay where they
 * are until the parse is over, as CLI11 writes into them.
 */
#include "qxsim/cli.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "qxsim/control/report.h"
#include "qxsim/control/table.h"
#include "qxsim/daemon/background.h"
#include "qxsim/daemon/server.h"
#include "qxsim/decode.h"
#include "qxsim/help.h"
#include "qxsim/remote/client.h"
#include "qxsim/remote/panel.h"
#include "wire/paths.h"

namespace qxsim {

namespace {

constexpr int kUsageError = 2;

// Help as CLI11 gives it, but the usage line of a control command as the table has it: its
// optional arguments nest, and it checks the required ones itself.
class Formatter : public CLI::Formatter {
 public:
  std::string make_usage(const CLI::App* app, std::string name) const override {
    // The program itself has no parent, so its name is not looked up in the table. Without a spec
    // the usage line is CLI11's own.
    const control::Spec* spec = app->get_parent() ? control::find(app->get_name()) : nullptr;
    if (spec == nullptr) return CLI::Formatter::make_usage(app, std::move(name));
    // The usage text begins with the command's name, which `name` already carries, so that many
    // characters are cut. "peek ADDR [COUNT]" would leave " ADDR [COUNT]", whose leading space
    // parts it from the bracket before it.
    std::string words = control::usage(*spec, false).substr(spec->name.size());
    return get_label("Usage") + ": " + name + " [" + get_label("OPTIONS") + "]" + words + "\n";
  }
};

constexpr const char* kSocketHelp =
    "the simulator's socket (default: the one QX_LINE names, else the per-user socket)";

// The length is tested first, so the indexes up to 3 are not reached in a shorter text. The cast
// is there because isdigit takes no negative values, which a plain char may hold.
bool firmware_ok(const std::string& text) {
  auto digit = [&](std::size_t i) { return std::isdigit(static_cast<unsigned char>(text[i])); };
  return text.size() == 4 && digit(0) && text[1] == '.' && digit(2) && digit(3);
}

// A path given with --socket wins over the environment. The result is absolute, with "." and ".."
// folded as text: from /home/u, "run/../qx.sock" becomes "/home/u/qx.sock".
std::string socket_path(const std::string& given) {
  std::string path = given.empty() ? wire::socket_from_environment() : given;
  return std::filesystem::absolute(path).lexically_normal().string();
}

// What the options of serve and start fill in. Both commands write into the same object, which
// works because a command line can name only one of them.
struct Serving {
  std::string socket;
  int model = 0;
  std::string firmware;
  std::string hex_case = "lower";
  bool needs_ack = false;
  bool userio = false;
  bool translated = false;
};

// Declares the options that serve and start have in common. They are bound to `serving` by
// reference, so it must outlive the parse; the command is returned so that the caller can add
// options of its own.
CLI::App* add_serving(CLI::App& app, const char* name, const char* help, Serving& serving) {
  CLI::App* command = app.add_subcommand(name, help);
  command->footer(serving_footer());
  command->add_option("--socket", serving.socket, kSocketHelp)->type_name("PATH");
  command->add_option("--model", serving.model, "inputs of the QX: 40 or 64")
      ->check(CLI::IsMember({40, 64}))
      ->default_str(std::to_string(serving.model));
  // A CLI11 validator returns an empty text for a good value and the error text for a bad one:
  // "1.03" passes, "1.3" is refused before serving begins.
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

// Translates the parsed options into what the server takes. Start declares neither --userio nor
// --translated, so for it both stay false and the socket path is always settled here.
ServeOptions serve_options(const Serving& serving, bool announce) {
  ServeOptions options;
  // On a kernel port the socket is by default the node's own, known once serio_raw has bound.
  options.socket = serving.userio && serving.socket.empty() ? "" : socket_path(serving.socket);
  options.userio = serving.userio;
  options.translated = serving.translated;
  options.device.model = serving.model;
  options.device.firmware = serving.firmware;
  // The parser lets through only "lower" and "upper", so whatever is not "upper" is "lower".
  options.device.hex_upper = serving.hex_case == "upper";
  options.device.needs_ack = serving.needs_ack;
  options.announce = announce;
  return options;
}

// A command whose output goes into a file rather than to standard output (trace --vcd FILE; "-" is
// standard output). It is written beside the file and put in its place once whole, so a run that
// fails leaves the file as it was; one that follows until interrupted (`follow`) writes the file
// itself as it goes, so that it holds what came.
int run_into_file(const std::string& socket, std::string_view command,
                  const std::vector<std::string>& words, const std::string& path, bool follow) {
  auto cannot_write = [&](const std::string& why) {
    return fail("cannot write " + path + ": " + why);
  };
  // Tested before `follow`, so "-" means standard output in both cases and no file is made.
  if (path == "-") return run_remote(socket, command, words, stdout);
  if (follow) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) return cannot_write(std::strerror(errno));
    int code = run_remote(socket, command, words, file);
    // Closing writes out what is still buffered, so a full disk may show only here. An error of
    // the run itself keeps its own code and is not covered by this one.
    if (std::fclose(file) != 0 && code == 0) code = cannot_write(std::strerror(errno));
    return code;
  }
  // The temporary file lies in the directory of the final one, because a rename cannot cross file
  // systems. mkstemp replaces the six X's in place, so `part` holds the real name afterwards.
  std::string part = path + ".partXXXXXX";
  int fd = mkstemp(part.data());
  if (fd < 0) return cannot_write(std::strerror(errno));
  std::FILE* file = fdopen(fd, "w");
  if (!file) {
    // No FILE owns the descriptor yet, so it is closed by hand; further down, fclose closes it
    // together with the stream.
    close(fd);
    unlink(part.c_str());
    return cannot_write(std::strerror(errno));
  }
  int code = run_remote(socket, command, words, file);
  // A new file's mode, as the umask leaves it (mkstemp makes it private).
  mode_t mask = umask(0);
  // umask tells the old mask only in exchange for a new one, so the old one is put back at once.
  // With a mask of 022 the file gets 0666 & ~022, which is 0644.
  umask(mask);
  // Flushing before the rename brings out write errors while the old file is still in place;
  // ferror adds those met earlier in the run. The mode is set through the descriptor, so this must
  // come before fclose.
  bool written = std::fflush(file) == 0 && !std::ferror(file) && fchmod(fd, 0666 & ~mask) == 0;
  // Kept because fclose may change errno before the message is made.
  int error = errno;
  std::fclose(file);
  // The rename puts the whole file in place in one step, and only after a run that succeeded and
  // was fully written. Otherwise the temporary file is removed below.
  if (code == 0 && written && std::rename(part.c_str(), path.c_str()) == 0) return 0;
  // If the writing failed, its saved errno is the reason to show; if the rename failed, errno
  // already holds the right one.
  if (code == 0 && !written) errno = error;
  if (code == 0) code = cannot_write(std::strerror(errno));
  unlink(part.c_str());
  return code;
}

// Returns the exit code, so that a caller can report and leave in one statement.
int usage_error(const std::string& message) {
  std::fprintf(stderr, "qxsim: %s\nRun 'qxsim --help' for more.\n", message.c_str());
  return kUsageError;
}

}  // namespace

int cli_main(int argc, char* argv[]) {
  CLI::App app{"qxsim: a simulated QX on the PC keyboard line, for the QX support programs.",
               "qxsim"};
  // Exactly one subcommand: a command line without one fails in the parse and ends as a usage
  // error.
  app.require_subcommand(1);
  app.set_version_flag("--version", "qxsim (QX support suite) " QX_SUITE_VERSION);

  Options defaults;
  Serving serving;
  // These must be set before add_serving, which copies them into the help as the default values.
  serving.model = defaults.model;
  serving.firmware = defaults.firmware;
  CLI::App* serve_command =
      add_serving(app, "serve", "Run the simulator in the foreground until stopped.", serving);
  CLI::Option* userio = serve_command->add_flag(
      "--userio", serving.userio,
      "serve on a serio port made through /dev/userio (root), as behind a PC's keyboard port: "
      "binds serio_raw to it, prints the node on standard output, and takes the commands on "
      "the node's own per-user socket unless --socket is given");
  // Given without --userio, this flag is refused by the parser, through `needs`.
  serve_command
      ->add_flag("--translated", serving.translated,
                 "with --userio: a port of type 06, whose codes the 8042 translates to set 1, "
                 "instead of 01 (direct mode)")
      ->needs(userio);
  CLI::App* start_command = add_serving(
      app, "start", "Run the simulator in the background; returns once it listens.", serving);
  std::string panel_socket;
  CLI::App* panel_command =
      app.add_subcommand("panel", "Show the QX's front panel, full screen, as it runs; q quits.");
  panel_command->add_option("--socket", panel_socket, kSocketHelp)->type_name("PATH");
  panel_command->footer(
      "Shows the model and firmware, COM STAT and its mode, the AUX pins, the keyboard's LEDs,\n"
      "every input, the faults that are on and the latest line traffic, redrawn as they change.\n"
      "Type an input's number and Enter to turn it on or off; q quits.\n");

  std::string capture;
  waveform::WireNames wires;
  CLI::App* decode_command = app.add_subcommand(
      "decode", "Read a logic analyser's capture of a keyboard line (VCD) as the trace does.");
  decode_command->add_option("CAPTURE", capture, "the VCD file; - reads standard input")
      ->required()
      ->type_name("");
  decode_command->add_option("--clk", wires.clk, "the clock's signal (default: the first one-bit)")
      ->type_name("NAME");
  decode_command->add_option("--data", wires.data, "the data signal (default: the next one-bit)")
      ->type_name("NAME");
  decode_command->footer(
      "Prints each frame on the line as qxsim trace --times prints a byte: its time in seconds\n"
      "from the start of the capture, '>' PC to QX (the frames after a request to send) or\n"
      "'<' QX to PC, the byte, and what it means. A frame that was wrong on the wires says how:\n"
      "parity error, no stop bit, no ACK, clock glitch, frame cut short. Any timescale; the\n"
      "capture streams through, so it may be of any length.\n");

  // The control commands, from their table. Their arguments are listed for the help, but counted
  // and read by control::parse, as the simulator does with what the socket brings.
  struct Parsed {
    // One control command with the storage its options are bound to. words[w] belongs to the
    // spec's argument w, and flags[o] or values[o] to its option o, depending on whether that
    // option takes a value.
    CLI::App* app;
    const control::Spec* spec;
    std::string socket;
    std::array<std::vector<std::string>, control::kMaxArguments> words;
    std::array<bool, control::kMaxOptions> flags{};
    std::array<std::string, control::kMaxOptions> values;
  };
  // A subcommand takes over its parent's formatter when it is added, so this must come before the
  // loop that adds the control commands.
  app.formatter(std::make_shared<Formatter>());
  auto specs = control::commands();
  // Made at full size at once: CLI11 keeps references into the elements, and a vector that grew
  // would move them.
  std::vector<Parsed> controls(specs.size());
  for (std::size_t i = 0; i < specs.size(); ++i) {
    const control::Spec& spec = specs[i];
    Parsed& parsed = controls[i];
    parsed.spec = &spec;
    parsed.app = app.add_subcommand(std::string(spec.name), std::string(spec.summary));
    parsed.app->footer(std::string(spec.details) +
                       (spec.shows_start_eeprom ? "\n" + start_eeprom_table() : "") +
                       (spec.lists_faults ? "\n" + fault_table() : ""));
    parsed.app->add_option("--socket", parsed.socket, kSocketHelp)->type_name("PATH");
    parsed.app->allow_extras();  // words past the last argument: control::parse says so
    for (std::size_t w = 0; w < spec.arguments.size(); ++w) {
      const control::Argument& argument = spec.arguments[w];
      // The first entry without a name ends the list; the same holds for the options below.
      if (argument.name.empty()) break;
      bool many = argument.need == control::Argument::Need::one_or_more;
      // A vector takes every word left unless told how many are its own.
      parsed.app
          ->add_option(std::string(argument.name), parsed.words[w], std::string(argument.help))
          ->type_name("")
          ->expected(many ? -1 : 1)
          ->type_size(1)
          ->allow_extra_args(many);
    }
    for (std::size_t o = 0; o < spec.options.size(); ++o) {
      const control::Option& option = spec.options[o];
      if (option.name.empty()) break;
      // An option that names no value is a flag. Any other is kept as text, so that judging the
      // value is left to control::parse.
      std::string name(option.name), help(option.help);
      if (option.value.empty())
        parsed.app->add_flag(name, parsed.flags[o], help);
      else
        parsed.app->add_option(name, parsed.values[o], help)->type_name(std::string(option.value));
    }
  }

  // Listed for the help only: "qxsim help COMMAND" is read as "qxsim COMMAND --help" below.
  app.add_subcommand("help",
                     "Show the help of a command: 'qxsim help peek' as 'qxsim peek --help'.");
  // Declared out here because argv points into it until the parse is done.
  std::vector<char*> asked_for_help;
  if (argc > 1 && std::string_view(argv[1]) == "help") {
    // An array, since a string literal does not convert to the char* that argv holds, and static,
    // since argv still refers to it after this block.
    static char help_flag[] = "--help";
    asked_for_help.assign(argv, argv + argc);
    // With the word "help" taken out and the flag put at the end, "qxsim help peek" becomes "qxsim
    // peek --help", and "qxsim help" alone becomes "qxsim --help".
    asked_for_help.erase(asked_for_help.begin() + 1);
    if (asked_for_help.size() > 2) return usage_error("help: one command at most");
    asked_for_help.push_back(help_flag);
    argc = static_cast<int>(asked_for_help.size());
    argv = asked_for_help.data();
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
    // CLI11 reports a request for help or the version as an exception too, with the code for
    // success; exit prints the text. Real errors get this program's own code instead of CLI11's.
    if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(error);
    return usage_error(error.what());
  }

  if (serve_command->parsed()) return serve(serve_options(serving, true), [] {});
  if (start_command->parsed()) return start_in_background(serve_options(serving, false));
  if (panel_command->parsed()) return run_panel(socket_path(panel_socket));
  if (decode_command->parsed()) return decode_capture(capture, wires);
  for (const Parsed& parsed : controls) {
    if (!parsed.app->parsed()) continue;
    // The flat list has the arguments first, then the options, then the words CLI11 could not
    // place, whatever order they were typed in.
    std::vector<std::string> words;
    for (const auto& values : parsed.words) words.insert(words.end(), values.begin(), values.end());
    for (std::size_t o = 0; o < parsed.spec->options.size(); ++o) {
      std::string name(parsed.spec->options[o].name);
      if (name.empty()) break;
      if (parsed.spec->options[o].value.empty() && parsed.flags[o]) words.push_back(name);
      // Counted rather than judged by the value, so that an option given with an empty value is
      // still passed on.
      if (!parsed.spec->options[o].value.empty() && parsed.app->count(name) > 0) {
        words.push_back(name);
        words.push_back(parsed.values[o]);
      }
    }
    bool options_ended = false;  // by "--"
    for (const auto& extra : parsed.app->remaining()) {
      // The first "--" is dropped and ends the options, so a later "-x" is an ordinary word. A
      // lone "-" is one too, being shorter than any option.
      if (!options_ended && extra == "--") {
        options_ended = true;
      } else if (!options_ended && extra.size() > 1 && extra[0] == '-') {
        return usage_error(std::string(parsed.spec->name) + ": unknown option '" + extra + "'");
      } else {
        words.push_back(extra);
      }
    }
    // Checking before connecting means that a usage error is told even when no simulator is
    // running. The result serves only for this check and the choice below; what is sent is the
    // words.
    auto checked = control::parse(parsed.spec->name, words);
    if (auto* why = std::get_if<std::string>(&checked)) return usage_error(*why);
    // The error case has been returned above, so the variant holds a Command here. `trace` is null
    // for every other command.
    auto* trace = std::get_if<control::ShowTrace>(&std::get<control::Command>(checked));
    if (trace && trace->vcd)
      return run_into_file(socket_path(parsed.socket), parsed.spec->name, words, *trace->vcd,
                           trace->follow);
    return run_remote(socket_path(parsed.socket), parsed.spec->name, words);
  }
  return usage_error("no command given");
}

}  // namespace qxsim
