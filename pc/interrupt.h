// SIGINT, SIGTERM and SIGHUP while a program runs. The first one ends the program at its next poll
// of the machine (Machine::pump throws Interrupted), so that run_program can put the device and the
// terminal back before the process goes; a second one while that happens ends the process at once.
#pragma once

namespace pc {

struct Interrupted {
  int signal_number;
};

// Installs the handlers; `restore_terminal` is called from the handler on a second signal.
void catch_interrupts(void (*restore_terminal)());
// Throws Interrupted once a signal has come (and not been taken yet).
void check_interrupt();
// Ends the process by the signal that interrupted it, as if it had not been caught.
[[noreturn]] void die_of(int signal_number);

}  // namespace pc
