// Steps the library's operations share.
#pragma once

#include <cstdint>

// Value of a reply character taken as a hex digit, 0 to 15, or -1 when it is not one. Sets bit 5
// first, so 'A' to 'F' and 'a' to 'f' are alike (and '@' and '`' pass as 9).
int16_t hex_digit(char c);

// While a key waits in the keyboard buffer, takes it and drops it.
void flush_keyboard();

// One day in hundredths of a second.
inline constexpr int32_t one_day = 8640000;
// A timed loop whose clock reads less than its start has crossed midnight: its start moves back a
// day so that it keeps counting.
inline void midnight_correction(int32_t now, int32_t& start_time) {
  if (now < start_time) start_time -= one_day;
}
