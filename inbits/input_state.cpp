// The input state read, as weights of the active inputs added to the code.
#include "inbits/inbits.h"
#include "qxio/qxio.h"

namespace {

constexpr int16_t inputs_per_byte = 8;
constexpr int16_t weighted_positions = 64;

}  // namespace

// Works from the least significant bit up, so i = 0 is position number + 7. With bits 0xFE and
// number 8, only bit 0 is clear and G_value[15] is added.
void eight_bit(int16_t bits, int16_t number) {
  for (int16_t i = 0; i < inputs_per_byte; ++i) {
    int16_t position = static_cast<int16_t>(number + 7 - i);
    if (bits % 2 == 0 && position >= 0 && position < weighted_positions)
      G_total = static_cast<int16_t>(G_total + G_value[position]);
    bits = static_cast<int16_t>(bits / 2);
  }
}

// Adds to G_total without clearing it, so the caller zeroes it before each read.
int16_t get_static() {
  input_state state;
  int16_t number = read_input_state(state);
  if (number < 0) return number;
  // Bounded by the reply buffer and by the reported count: 40 inputs use bytes 0 to 4, positions 0
  // to 39.
  for (int16_t i = 0; i < input_state_bytes && i * inputs_per_byte < number; ++i)
    eight_bit(state.bytes[i], static_cast<int16_t>(i * inputs_per_byte));
  return number;
}
