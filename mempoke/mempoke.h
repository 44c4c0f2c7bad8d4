// MEMPOKE: writes the address/value pairs of its command line into the QX's RAM, 0 to 511.
#pragma once

#include <cstdint>

#include "pc/about.h"

// The program's own revision text, shown under -v.
extern char revision[8];
extern const pc::About mempoke_about;

int mempoke_main(int argc, char* argv[]);

// Too few arguments, or an address with no value after it that the walk over the pairs would
// reach (no bad pair stops it before): only the usage text is printed, and nothing is sent.
bool mempoke_usage_error(int argc, char* argv[]);

// "an address" or "a value" for the argument at `index` as the pairs are taken, else nullptr.
const char* mempoke_taken_as(int argc, char* argv[], int index);

// The decimal number in `pNumber`, of at most `maxdigits` digits; -1 for anything else, after
// "\nToo many digits" when the text is too long.
int16_t getvalue(const char* pNumber, int16_t maxdigits);
