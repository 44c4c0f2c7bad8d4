// What a program tells of itself without touching the line: --help, -h and --version.
#pragma once

#include <optional>
#include <string>

namespace pc {

struct About {
  const char* name;      // as installed and typed: "mempoke"
  const char* title;     // as its revision line names it: "MEMPOKE"
  const char* revision;  // its own revision text; nullptr for none
  const char* library;   // the revision of the link library it is built with
  const char* synopsis;  // what follows the name in the usage line
  const char* summary;   // one line: what it does
  const char* details;   // its arguments and what else a user must know, as indented text
  const char* exit_status;
  bool reads_switches = true;  // false: the common switches are not read
  // True when the command line is a usage error: the program then only prints its usage text and
  // ends, so no line is opened for it.
  bool (*usage_error)(int argc, char* argv[]) = nullptr;
  // The letters of its own switches, which the link library does not read: "w" for -w.
  const char* own_switches = "";
  // What it takes argument `index` of its command line as ("an address", "the level"), also one
  // that begins with '-'; nullptr when it passes over it as a switch or ignores it.
  const char* (*taken_as)(int argc, char* argv[], int index) = nullptr;
  // The DOS file it writes ("c:\\QXlog.txt"), which -v says the place of; nullptr for none.
  const char* dos_file = nullptr;
  // The terminal its screen layout needs, in columns and rows; 0 for none.
  int screen_columns = 0;
  int screen_rows = 0;
};

// The environment the programs read, as their --help lists it ("\nEnvironment:\n  QX_LINE ...").
const char* environment_help();

// The texts of --help and --version.
std::string help_text(const About& about);
std::string version_text(const About& about);

// When an argument is exactly --help, -h or --version, the answer is printed on standard output
// and the exit code is given: 0, or 1 when standard output cannot be written.
std::optional<int> answer_about(int argc, char* argv[], const About& about);

}  // namespace pc
