/*
 * Answers --help, -h and --version from a program's About record and text blocks that the programs
 * share. answer_about looks through the arguments, has help_text or version_text build the whole
 * answer as one string, and passes it to write_out. Its result tells the caller whether to go on
 * or to end, and with which exit code.
 */
#include "pc/about.h"

#include <cstdio>
#include <string_view>

namespace pc {

namespace {

// The switches the link library reads from every command line (but LINKTEST's).
constexpr const char* kCommonSwitches = R"(
Switches (letters in either case, anywhere on the line, each occurrence counts):
  -v          step messages, and the revision lines
  -vv         also a trace of every byte sent and every reply character
  -q          quiet (read by the program only)
  -qq         also hides the link library's error messages
  -a<digit>   ACK wait in hundredths of a second, 0 to 9 (default 6, shown as
              60 mS); -a0 waits for no ACK. One digit right after the a, no
              space: in "-a 5" the 5 is an argument of its own
  -h, --help  show this help and exit
  --version   show the revision texts and exit
)";

// Takes the place of kCommonSwitches when reads_switches is false. Both begin with a line end,
// which makes the empty line after the details.
constexpr const char* kOwnSwitchesOnly = R"(
Switches:
  -h, --help  show this help and exit
  --version   show the revision texts and exit
)";

// Every program ends so when run_program cannot have the line.
constexpr const char* kLineUnavailable =
    "  69          the line to the QX could not be had (see QX_LINE): nothing sent\n";

constexpr const char* kEnvironment = R"(
Environment:
  QX_LINE     the keyboard line to the QX:
                unset or empty  your own simulator, started when none runs
                a socket path   the simulator listening there
                /dev/serio_rawN a real QX on the PS/2 keyboard port
                none            nothing on the line
  QX_SERIO_TRANSLATED
              on serio_raw: 1 when the controller translates the keyboard's
              codes to set 1, 0 when it does not; by default the mode the
              kernel reports for the port
  QX_WAIT     seconds to wait for a line another program holds, taking turns
              in the order the programs came (default 10; 0: end with 69 at
              once)
  QX_DRIVE_C  the folder that stands for drive C (default: your home folder)
)";

// The flush belongs to the test: standard output is buffered, so a full disk may show only when
// the bytes really go out.
bool write_out(const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
         std::fflush(stdout) == 0;
}

}  // namespace

const char* environment_help() { return kEnvironment; }

std::string help_text(const About& about) {
  std::string text = std::string("Usage: ") + about.name;
  // An empty synopsis adds nothing, so the usage line does not end in a stray space.
  if (*about.synopsis != '\0') text += std::string(" ") + about.synopsis;
  text += "\n";
  text += about.summary;
  text += "\n\n";
  text += about.details;
  text += about.reads_switches ? kCommonSwitches : kOwnSwitchesOnly;
  text += "\nExit status:\n";
  text += about.exit_status;
  text += kLineUnavailable;
  text += kEnvironment;
  text += "\nSee " + std::string(about.name) + "(1) and qx-line(7).\n";
  return text;
}

std::string version_text(const About& about) {
  // QX_SUITE_VERSION is joined to the literals beside it, so it must itself be a string literal.
  std::string text = std::string(about.name) + " (QX support suite) " QX_SUITE_VERSION "\n";
  // Only the program's own revision may be null; library is added without a test and must point to
  // a text.
  if (about.revision != nullptr) {
    text += std::string(about.title) + " program revision " + about.revision + "\n";
  }
  text += std::string("QXIO program revision ") + about.library + "\n";
  return text;
}

std::optional<int> answer_about(int argc, char* argv[], const About& about) {
  // The first match wins: "-v --version --help" prints the version text. Only whole arguments
  // match, and no match gives nullopt.
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") return write_out(help_text(about)) ? 0 : 1;
    if (arg == "--version") return write_out(version_text(about)) ? 0 : 1;
  }
  return std::nullopt;
}

}  // namespace pc
