// Runs a program on this machine: the line from QX_LINE, the console on standard output, the
// user's keys from standard input (raw mode on a terminal, put back on every exit and on SIGINT,
// SIGTERM and SIGHUP).
#pragma once

namespace pc {

using Program = int (*)(int argc, char* argv[]);

int run_program(int argc, char* argv[], Program program);

}  // namespace pc
