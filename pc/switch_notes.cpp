#include "pc/switch_notes.h"

#include <cstring>
#include <string_view>

#include "pc/dos_path.h"

namespace pc {

namespace {

constexpr char kCaseBit = 0x20;  // letters of either case count alike, as the library reads them

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// How much of a switch is read: "-v", "-vv", "-q", "-qq", "-a5", or one of the program's own
// letters; empty for a switch that is not read at all.
std::string_view read_part(std::string_view arg, const About& about) {
  if (arg.size() < 2) return {};
  const char letter = static_cast<char>(arg[1] | kCaseBit);
  if (letter == 'v' || letter == 'q') {
    const bool doubled = arg.size() > 2 && static_cast<char>(arg[2] | kCaseBit) == letter;
    return arg.substr(0, doubled ? 3 : 2);
  }
  if (letter == 'a') return arg.substr(0, arg.size() > 2 && is_digit(arg[2]) ? 3 : 2);
  if (letter != '\0' && std::strchr(about.own_switches, letter) != nullptr) return arg.substr(0, 2);
  return {};
}

std::string taken_as(int argc, char* argv[], int index, const About& about) {
  const char* role = about.taken_as != nullptr ? about.taken_as(argc, argv, index) : nullptr;
  return role != nullptr ? std::string("was taken as ") + role : "is ignored";
}

}  // namespace

std::vector<std::string> switch_notes(int argc, char* argv[], const About& about) {
  std::vector<std::string> notes;
  if (!about.reads_switches) {
    for (int i = 1; i < argc; ++i) {
      notes.push_back(std::string("ignoring ") + argv[i] + ": " + about.name +
                      " reads no arguments");
    }
    return notes;
  }
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.empty() || arg[0] != '-') continue;
    const std::string_view read = read_part(arg, about);
    if (!read.empty() && static_cast<char>(read[1] | kCaseBit) == 'v') verbose = true;
    // Where the program takes a number, an argument that begins with '-' is that number too.
    if (const char* role = about.taken_as != nullptr ? about.taken_as(argc, argv, i) : nullptr) {
      notes.push_back(std::string(arg) + " was taken as " + role +
                      (read.empty() ? "" : ", and read as a switch too"));
      continue;
    }
    if (read.empty()) {
      notes.push_back("ignoring unknown switch " + std::string(arg));
      continue;
    }
    const bool ack = static_cast<char>(read[1] | kCaseBit) == 'a';
    if (ack && read.size() == 2) {  // no digit right after the a
      if (arg.size() == 2 && i + 1 < argc && is_digit(argv[i + 1][0]) && argv[i + 1][1] == '\0') {
        const std::string digit = argv[i + 1];
        notes.push_back("the ACK digit goes with the switch, as in " + std::string(arg) + digit +
                        ": " + digit + " " + taken_as(argc, argv, i + 1, about));
      } else {
        notes.push_back(std::string(arg) +
                        " has no digit right after the a: the ACK wait is left as it was");
      }
    } else if (read.size() < arg.size()) {
      notes.push_back(std::string(arg) + " was read as " + std::string(read) +
                      (ack ? " (the ACK wait is one digit)" : " (one switch to an argument)"));
    }
  }
  if (verbose && about.dos_file != nullptr) {
    if (auto path = dos_path(about.dos_file)) {
      notes.push_back(std::string(about.dos_file) + " is " + path->string());
    }
  }
  return notes;
}

}  // namespace pc
