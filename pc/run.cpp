#include "pc/run.h"

#include <unistd.h>

#include "pc/clock.h"
#include "pc/console.h"
#include "pc/interrupt.h"
#include "pc/line.h"
#include "pc/machine.h"
#include "pc/user_keys.h"

namespace pc {

int run_program(int argc, char* argv[], Program program, Restore restore) {
  SystemClock clock;
  TerminalConsole console;
  auto line = connect_line();
  catch_interrupts(UserKeys::restore_terminal);
  int interrupted_by = 0;
  int status = 0;
  {
    UserKeys keys(STDIN_FILENO);  // puts the terminal back as it was when it goes
    Machine machine(clock, *line, console, &keys);
    install(&machine);
    try {
      status = program(argc, argv);
    } catch (const Interrupted& interrupt) {
      interrupted_by = interrupt.signal_number;
      if (restore != nullptr) restore();
    }
    install(nullptr);
  }
  if (interrupted_by != 0) die_of(interrupted_by);
  return status;
}

}  // namespace pc
