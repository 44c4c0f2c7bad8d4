// The QX's input state read: command 0xA4, answered with 'Z', one hex digit pair per eight inputs
// (bit 7 of the first byte is bit position 0; a 0 bit is an active input) and 'Z' again.
#include "qxio/internal.h"
#include "qxio/qxio.h"

namespace {

constexpr char input_state_command = static_cast<char>(0xA4);
constexpr int16_t inputs_per_byte = 8;
// From 40 on the inputs are wired in swapped pairs: input 40 is reported at bit position 41,
// 41 at 40, and so on up to 62 and 63.
constexpr int16_t last_unswapped_input = 39;

// 'Z' or 'z' opens and closes the data.
bool marker(char key) { return (key | 0x20) == 'z'; }

// The next reply character. getkey's character is signed, and anything below 1 is a time-out,
// counted as a failure of the read.
bool next_char(char& key, int16_t& error) {
  key = getkey(reply_time_limit);
  if (key >= 1) return true;
  ++error;
  return false;
}

}  // namespace

int16_t ascii2dec(char text) {
  if (text >= '0' && text <= '9') return static_cast<int16_t>(text - '0');
  if (text >= 'A' && text <= 'F') return static_cast<int16_t>(text - 'A' + 10);
  if (text >= 'a' && text <= 'f') return static_cast<int16_t>(text - 'a' + 10);
  return -1;
}

int16_t input_position(int16_t input) {
  if (input <= last_unswapped_input) return input;
  return static_cast<int16_t>(input % 2 ? input - 1 : input + 1);
}

bool position_active(const input_state& state, int16_t position) {
  if (position < 0 || position >= state.count || position >= 8 * input_state_bytes) return false;
  return (state.bytes[position / inputs_per_byte] & (0x80 >> (position % inputs_per_byte))) == 0;
}

int16_t read_input_state(input_state& state) {
  state = {};
  int16_t error = 0;
  // A key typed before the command would be taken for part of the reply.
  if (kbhit()) getch();
  write_port(input_state_command);

  char key;
  while (next_char(key, error) && !marker(key)) {
  }

  // A garbled digit spoils the whole read, or a wrong ID would pass for a good one. The rest of
  // the reply is still taken in, so that it does not stay in the keyboard buffer.
  auto digit = [&error](char c) {
    int16_t value = ascii2dec(c);
    if (value < 0) ++error;
    return value;
  };
  int16_t number = 0;
  for (;;) {
    if (!next_char(key, error) || marker(key)) break;
    int16_t high = digit(key);
    // An end marker after an odd digit: the half byte is dropped.
    if (!next_char(key, error) || marker(key)) break;
    int16_t low = digit(key);
    if (!error && number / inputs_per_byte < input_state_bytes)
      state.bytes[number / inputs_per_byte] = static_cast<uint8_t>(16 * high + low);
    number = static_cast<int16_t>(number + inputs_per_byte);
  }
  if (error) return -1;
  state.count = number;
  return number;
}
