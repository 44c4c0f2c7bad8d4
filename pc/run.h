// Runs a program on this machine: the line from QX_LINE, the console on standard output, the
// user's keys from standard input (raw mode on a terminal, put back on every way out).
#pragma once

#include <string>
#include <vector>

#include "pc/about.h"
#include "pc/clock.h"
#include "pc/console.h"
#include "pc/line.h"

namespace pc {

using Program = int (*)(int argc, char* argv[]);

// What a program that changes how the QX sends data does to put it back when it is stopped.
struct Restore {
  void (*put_back)() = nullptr;
  // What the QX may be left in when the user cuts that short: "COM STAT (RAM 16) may still be 4".
  const char* may_be_left = nullptr;
};

// How a run ended: its exit code, or the signal it must end by (0 for none).
struct Ending {
  int status = 0;
  int signal_number = 0;
};

// Runs `program` on the installed machine. Stopped (see interrupt.h), it runs `restore`, and the
// run ends by the signal; a restore cut short by a second Ctrl-C first says on standard error what
// the QX may be left in.
Ending run_stoppable(int argc, char* argv[], Program program, const Restore& restore);

// Runs `program` on a machine over `line` with `console` for its screen, the user's keys taken
// from standard input when `user_keys` (its terminal in raw mode until the end), and the stops
// caught as run_stoppable takes them. A stopped run ends the process by its signal, after
// `notes_after` is told on standard error, as it is after any run.
int run_on(Clock& clock, Line& line, Console& console, bool user_keys, int argc, char* argv[],
           Program program, const Restore& restore,
           const std::vector<std::string>& notes_after = {});

// The whole run on this machine. --help, -h and --version are answered without touching the line,
// and a usage error (see About) runs with nothing on the line; a line that cannot be had ends the
// run with 69 before anything runs.
int run_program(int argc, char* argv[], const About& about, Program program,
                const Restore& restore = {});

}  // namespace pc
