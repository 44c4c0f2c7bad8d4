// LEVELSET: sets the QX's two AUX output pins to one of four combinations.
#pragma once

#include "pc/about.h"

// The program's own revision text, shown under -v.
extern char revision[8];
extern const pc::About levelset_about;

// Prints the usage text.
void error_message();

// Exit code 0 after the write, 16 after a syntax error (nothing sent then).
int levelset_main(int argc, char* argv[]);

// No level 0 to 3 among the arguments: only the usage text is printed.
bool levelset_usage_error(int argc, char* argv[]);

// "the level" for the argument at `index` when it is the one the level is read from, else nullptr.
const char* levelset_taken_as(int argc, char* argv[], int index);
