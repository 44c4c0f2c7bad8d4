// The command line: the options every subcommand takes, the table of subcommands, help and
// version, and the checks that come before anything is sent.
#include <CLI/CLI.hpp>
#include <memory>
#include <span>

#include "pc/about.h"
#include "qxctl/qxctl.h"
#include "qxio/qxio.h"

namespace qxctl {

namespace {

constexpr const Subcommand* kSubcommands[] = {
    &info_command,   &get_command,   &set_command, &dump_command,   &flags_command,
    &inputs_command, &watch_command, &aux_command, &eeprom_command,
};

constexpr const char* kDescription =
    "qxctl: the QX's operations for scripts, through the keyboard line.\n"
    "Numbers are read in decimal or with 0x.";

constexpr const char* kExitStatus = R"(
Exit status:
  0   done
  1   the QX did not answer, a value read back differs, or the QX has no
      input named
  2   usage error: nothing was sent
  69  the line cannot be had
)";

std::string footer() {
  // Drive C is the register viewer's log; qxctl keeps none.
  std::string environment = pc::environment_help();
  if (auto drive_c = environment.find("  QX_DRIVE_C"); drive_c != std::string::npos) {
    // To the next variable's line: two spaces and its name; its own go on indented further.
    auto next = drive_c;
    do {
      next = environment.find("\n  ", next + 1);
    } while (next != std::string::npos && next + 3 < environment.size() &&
             environment[next + 3] == ' ');
    environment.erase(drive_c, next == std::string::npos ? next : next + 1 - drive_c);
  }
  return std::string(kExitStatus) + environment +
         "\n-l, --line comes before QX_LINE. See qxctl(1) and qx-line(7).";
}

std::string version() {
  return std::string(pc::version_text({"qxctl", "QXCTL", nullptr, IOrevision, "", "", "", ""}));
}

// The longest option value a time limit takes, so that it fits the library's 16-bit counts.
constexpr long kLongestMs = 300000;

// The options that take numbers, read as the arguments are.
std::string check_common(Invocation& invocation) {
  long number = 0;
  if (!read_number(invocation.ack_ms, 0, 1000, number))
    return "--ack-ms takes 0 to 1000 milliseconds, not '" + invocation.ack_ms + "'";
  // The library counts its ACK wait in hundredths; a part of one waits the whole.
  invocation.ack_hundredths = static_cast<int>((number + 9) / 10);
  if (!read_number(invocation.interval_ms, 10, kLongestMs, number))
    return "--interval takes 10 to " + std::to_string(kLongestMs) + " milliseconds, not '" +
           invocation.interval_ms + "'";
  invocation.interval_hundredths = static_cast<int>((number + 9) / 10);
  if (!read_number(invocation.count, 0, 1000000000, number))
    return "-n takes a count of changes, not '" + invocation.count + "'";
  invocation.changes = number;
  char* end = nullptr;
  const double seconds = std::strtod(invocation.idle_timeout.c_str(), &end);
  if (invocation.idle_timeout.empty() || *end != '\0' || !(seconds >= 0) || seconds > 86400)
    return "--idle-timeout takes seconds, 0 to 86400, not '" + invocation.idle_timeout + "'";
  invocation.idle_limit = static_cast<long>(seconds * 100 + 0.5);
  if (seconds > 0 && invocation.idle_limit == 0) invocation.idle_limit = 1;
  return "";
}

// A subcommand's table of options, handed to CLI11.
void add_options(CLI::App& app, std::span<const Option> options, Invocation& invocation) {
  for (const Option& option : options) {
    CLI::Option* added = nullptr;
    switch (option.kind) {
      case Option::kArguments:
        added = app.add_option(option.names, invocation.words, option.description);
        if (option.required) added->required();
        if (option.at_most > 0) added->expected(0, option.at_most);
        break;
      case Option::kFlag:
        added = app.add_flag(option.names, invocation.*option.flag, option.description);
        break;
      case Option::kValue:
        added = app.add_option(option.names, invocation.*option.value, option.description)
                    ->type_name(option.type_name);
        break;
    }
    if (option.excludes) added->excludes(option.excludes);
  }
}

// One line of CLI11's message: the first.
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

Parsed parse(int argc, char* argv[], Context& context) {
  Parsed parsed;
  Invocation& invocation = parsed.invocation;
  CLI::App app{kDescription, "qxctl"};
  app.footer(footer());
  app.set_version_flag("-V,--version", version());
  app.require_subcommand(0, 1);
  app.fallthrough();
  app.add_option("-l,--line", invocation.line,
                 "the line to the QX: a qxsim socket, a /dev/serio_rawN node or none "
                 "(else QX_LINE)")
      ->type_name("PATH");
  app.add_option("--ack-ms", invocation.ack_ms, "how long each byte's ACK is waited for (60)")
      ->type_name("MS");
  app.add_flag("-v,--verbose", invocation.verbose, "trace the line on standard error");

  for (const Subcommand* command : kSubcommands) {
    CLI::App* sub = app.add_subcommand(command->name, command->summary);
    sub->footer(footer());
    add_options(*sub, command->options, invocation);
  }
  std::string help_topic;
  CLI::App* help = app.add_subcommand("help", "show the help of qxctl or of one subcommand");
  help->add_option("SUBCOMMAND", help_topic, "the subcommand");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForVersion&) {
    print(context, version());
    parsed.answered = kDone;
    return parsed;
  } catch (const CLI::Success&) {
    // --help, of qxctl or of the subcommand it follows.
    print(context, app.help());
    parsed.answered = kDone;
    return parsed;
  } catch (const CLI::ParseError& error) {
    parsed.answered = fail(context, first_line(error.what()) + " (qxctl --help lists all)", kUsage);
    return parsed;
  }

  if (help->parsed()) {
    CLI::App* topic = help_topic.empty() ? &app : nullptr;
    for (const Subcommand* command : kSubcommands)
      if (help_topic == command->name) topic = app.get_subcommand(command->name);
    if (topic == nullptr) {
      parsed.answered =
          fail(context, "no subcommand '" + help_topic + "' (qxctl --help lists all)", kUsage);
      return parsed;
    }
    // app.help() would show the help of the subcommand given: help's own.
    print(context, topic == &app
                       ? app.get_formatter()->make_help(&app, "qxctl", CLI::AppFormatMode::Normal)
                       : topic->help("qxctl"));
    parsed.answered = kDone;
    return parsed;
  }

  for (const Subcommand* command : kSubcommands)
    if (app.get_subcommand(command->name)->parsed()) invocation.command = command;
  if (invocation.command == nullptr) {
    parsed.answered = fail(context, "a subcommand is required (qxctl --help lists all)", kUsage);
    return parsed;
  }
  std::string problem = check_common(invocation);
  if (problem.empty()) problem = invocation.command->check(invocation);
  if (!problem.empty()) parsed.answered = fail(context, problem, kUsage);
  return parsed;
}

}  // namespace qxctl
