// The AUX output pins, in RAM address 5 "PORT A": bit 2 LOAD, bit 3 AUX1 (driven low or high),
// bit 4 AUX2 (open drain: pulled low or left floating).
#include "qxio/qxio.h"

namespace {

constexpr char port_a = 5;
constexpr int16_t port_a_load = 0x04;
constexpr int16_t level_shift = 3;

}  // namespace

// The level's bit 0 goes to AUX1 and its bit 1 to AUX2; LOAD is always set and DATA, CLOCK and
// bits 5 to 7 are cleared.
void set_aux_level(int16_t level) {
  write_ram(port_a, static_cast<char>((level << level_shift) | port_a_load));
}

int16_t read_aux_level(int16_t time_limit) {
  int16_t value = read_ram(port_a, time_limit);
  if (value < 0) return value;
  return static_cast<int16_t>((value >> level_shift) & highest_aux_level);
}
