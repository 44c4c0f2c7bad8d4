#include "pc/run.h"

#include <unistd.h>

#include "pc/clock.h"
#include "pc/console.h"
#include "pc/line.h"
#include "pc/machine.h"
#include "pc/user_keys.h"

namespace pc {

int run_program(int argc, char* argv[], Program program) {
  SystemClock clock;
  TerminalConsole console;
  auto line = connect_line();
  UserKeys keys(STDIN_FILENO);  // puts the terminal back as it was when it goes
  Machine machine(clock, *line, console, &keys);
  install(&machine);
  int status = program(argc, argv);
  install(nullptr);
  return status;
}

}  // namespace pc
