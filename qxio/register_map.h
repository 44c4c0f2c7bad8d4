// The QX's RAM as the programs know it: for each address, the register's name and the texts of its
// eight bits.
//
// RAM[a][8] is the name of address a, RAM[a][g] the text of bit g (the bit of value 2 to the power
// g). Every cell refers to a text, an empty one where nothing is named. A bit text that begins with
// a space is a flag: an event or error, reported only while its bit is set. Any other bit text
// names the bit, which is reported with its value.
#pragma once

#include <cstdint>

inline constexpr int16_t bit_columns = 8;
inline constexpr int16_t name_column = 8;

extern const char* RAM[256][9];

// Fills RAM: the named registers with their texts, every other cell with an empty text.
void set_names();

// Addresses above this one are never read: the table names a few microcontroller registers up
// there, but they are not part of the dump.
inline constexpr int16_t last_address = 221;

// True when the table names the register at `address` (0 to 255).
inline bool named(int16_t address) { return RAM[address][name_column][0] != '\0'; }

// The error-flag registers, cleared once they have been read.
inline constexpr int16_t FREAK_L = 12;
inline constexpr int16_t FREAK_H = 13;
// The output control: 0 is normal operation.
inline constexpr int16_t COM_STAT = 16;
