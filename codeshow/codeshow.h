// CODESHOW: puts the QX into its ASCII output mode and shows, key by key, the set-2 codes it
// reports for each press and release, with the code the QX's EEPROM uses for the key, until Esc.
// Then puts the QX back into normal operation and checks by read-back that it took.
#pragma once

#include <cstdint>

#include "pc/about.h"

// The program's own revision text, shown in the banner and under -v.
extern char revision[8];

// RAM address 16, "COM STAT": the QX's output control register.
inline constexpr char com_stat = 16;
// Time limit, in hundredths, for the second digit of a pair and for each digit of a read-back.
inline constexpr int16_t time_limit = 100;

// Reads the digit pairs the QX types and annotates them until Esc, or until a pair's second digit
// fails to come.
void show_key_codes();

// Writes COM STAT back to 0, up to ten times until a read-back gives 0, and says how it went.
void restore_normal_operation();

// Exit code 0, whatever happened.
int codeshow_main(int argc, char* argv[]);

extern const pc::About codeshow_about;
