#include "pc/run.h"

#include <errno.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "pc/clock.h"
#include "pc/console.h"
#include "pc/interrupt.h"
#include "pc/line.h"
#include "pc/machine.h"
#include "pc/switch_notes.h"
#include "pc/user_keys.h"
#include "wire/standard_descriptors.h"

namespace pc {

namespace {

// What the user is told when the restore cannot finish.
std::string left_note(const Restore& restore) {
  return std::string("stopped before the QX was put back: ") + restore.may_be_left + "; " +
         kPutBack;
}

void tell(const std::vector<std::string>& notes) {
  for (const auto& note : notes) notice(note);
}

}  // namespace

Ending run_stoppable(int argc, char* argv[], Program program, const Restore& restore) {
  Ending ending;
  try {
    ending.status = program(argc, argv);
  } catch (const Interrupted& interrupt) {
    ending.signal_number = interrupt.signal_number;
  }
  if (ending.signal_number == 0 || restore.put_back == nullptr) return ending;
  begin_restore();
  try {
    restore.put_back();
  } catch (const Interrupted& again) {
    ending.signal_number = again.signal_number;
    if (restore.may_be_left != nullptr) notice(left_note(restore));
  }
  return ending;
}

int run_on(Clock& clock, Line& line, Console& console, bool user_keys, int argc, char* argv[],
           Program program, const Restore& restore, const std::vector<std::string>& notes_after) {
  // Written from the signal handler when the user ends the restore at once: made ready here.
  static const std::string at_once =
      restore.may_be_left == nullptr
          ? ""
          : std::string("\n") + program_invocation_short_name + ": " + left_note(restore) + "\n";
  catch_interrupts(UserKeys::restore_terminal, at_once.c_str());
  Ending ending;
  {
    // Puts the terminal back as it was when it goes.
    std::unique_ptr<UserKeys> keys = user_keys ? std::make_unique<UserKeys>(STDIN_FILENO) : nullptr;
    Machine machine(clock, line, console, keys.get());
    install(&machine);
    ending = run_stoppable(argc, argv, program, restore);
    install(nullptr);
  }
  tell(notes_after);
  if (ending.signal_number != 0) die_of(ending.signal_number);
  return ending.status;
}

int run_program(int argc, char* argv[], const About& about, Program program,
                const Restore& restore) {
  wire::open_standard_descriptors();
  if (auto answered = answer_about(argc, argv, about)) return *answered;
  SystemClock clock;
  TerminalConsole console;
  // A usage error only prints the usage text: no line for it, and no simulator started.
  const bool usage_error = about.usage_error != nullptr && about.usage_error(argc, argv);
  std::unique_ptr<Line> line = usage_error ? std::make_unique<NoLine>() : connect_line();
  // EX_UNAVAILABLE: nothing has been sent, the terminal not touched.
  if (!line) return 69;
  std::vector<std::string> notes = switch_notes(argc, argv, about);
  if (auto warning = console.smaller_than(about.screen_columns, about.screen_rows))
    notes.push_back(*warning);
  // A program that lays out its screen clears it first: what it is told on the same terminal
  // stands there only once it has ended.
  if (about.screen_columns == 0) {
    tell(notes);
    notes.clear();
  }
  return run_on(clock, *line, console, true, argc, argv, program, restore, notes);
}

}  // namespace pc
