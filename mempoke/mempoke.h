// MEMPOKE: writes the address/value pairs of its command line into the QX's RAM, 0 to 511.
#pragma once

#include <cstdint>

int mempoke_main(int argc, char* argv[]);

// The decimal number in `pNumber`, of at most `maxdigits` digits; -1 for anything else, after
// "\nToo many digits" when the text is too long.
int16_t getvalue(const char* pNumber, int16_t maxdigits);
