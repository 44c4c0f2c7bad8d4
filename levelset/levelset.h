// LEVELSET: sets the QX's two AUX output pins to one of four combinations.
#pragma once

// The program's own revision text, shown under -v.
extern char revision[8];

// Prints the usage text.
void error_message();

// Exit code 0 after the write, 16 after a syntax error (nothing sent then).
int levelset_main(int argc, char* argv[]);
