// MEMVIEW: reads every named RAM address of the QX, shows the values in columns, appends a decoded
// report to its log and then clears the QX's error flags. On the line: the reads, then (once the
// report is safely in the log) the two clearing writes; a log that fails keeps the flags. The
// screen shows the clearing before "Appending file", as the report is written without a word.
#pragma once

#include <cstdint>

#include "pc/about.h"

extern char revision[8];

// The entry point: 0 when the dump and the log succeeded, 1 otherwise.
int memview_main(int argc, char* argv[]);

// The whole dump: 0 when every named address was read and the log was written, else 1.
int16_t program();

// The low 8 bits of `decimal` as two upper-case hex digits, high digit first.
void printhex(int16_t decimal);

extern const pc::About memview_about;
