// Runs a program on this machine: the line from QX_LINE, the console on standard output, the
// user's keys from standard input (raw mode on a terminal, put back on every exit and on SIGINT,
// SIGTERM and SIGHUP).
#pragma once

namespace pc {

using Program = int (*)(int argc, char* argv[]);
// What a program that changes how the QX sends data does to put it back when it is interrupted.
using Restore = void (*)();

// A program interrupted by SIGINT, SIGTERM or SIGHUP stops at its next poll; `restore` then runs
// (with the link still working), the terminal is put back, and the process ends by that signal.
int run_program(int argc, char* argv[], Program program, Restore restore = nullptr);

}  // namespace pc
