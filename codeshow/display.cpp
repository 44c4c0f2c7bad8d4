#include <cstdint>

#include "codeshow/codeshow.h"
#include "qxio/qxio.h"

namespace {

// OR-ed into each received digit, so that 'A' to 'F' compare as 'a' to 'f' (digits stay as they
// are).
constexpr int16_t lower = 0x20;

// A set-2 code byte as the two lower-case hex digits the QX types for it.
struct Pair {
  int16_t high;
  int16_t low;
};

// The codes the display reacts to.
constexpr Pair extended_prefix{'e', '0'};  // E0: the next code is an extended key's
constexpr Pair release_prefix{'f', '0'};   // F0: the next code is a release
constexpr Pair left_shift{'1', '2'};       // 12 after E0: the fake Shift around some extended keys
constexpr Pair enter{'5', 'a'};            // 5A
constexpr Pair esc{'7', '6'};              // 76

// The high digits 0 to 7 map to '8' to 'f' with bit 7 set: '0' and '1' move up within the digits,
// '2' to '7' jump across the gap between '9' and 'a' in ASCII.
constexpr int16_t extended_digit_step = 8;
constexpr int16_t extended_letter_step = 47;

// What `extended` holds after an E0 prefix.
constexpr int16_t after_e0 = 8;

bool is(const Pair& code, int16_t inh, int16_t inl) { return inh == code.high && inl == code.low; }

}  // namespace

void show_key_codes() {
  int16_t released = 0;
  int16_t extended = 0;
  for (;;) {
    int16_t period = 1;
    // The console echoes the first digit; the second is printed below, so they stay in order.
    int16_t inh = static_cast<int16_t>((getche() & 0xFF) | lower);
    int16_t inl = getkey(time_limit);
    // 0: no second digit within the time limit (getkey has said so); below 0: a character of
    // 128 or above, which no hex digit is.
    if (inl < 1) {
      con_printf("\nError");
      return;
    }
    con_printf("%c", inl);
    inl |= lower;

    if (is(extended_prefix, inh, inl)) {
      --period;
      extended = after_e0;
    }
    if (is(release_prefix, inh, inl)) {
      --period;
      released = 1;
    }
    // Skipped without touching `released`: after E0 F0 12 the code still being completed is a
    // release.
    if (is(left_shift, inh, inl) && extended != 0) {
      --period;
      extended = 0;
    }
    // A code of 80 or above that is no prefix has no EEPROM code.
    if (period != 0 && inh > '7') {
      ++released;
      con_printf("(BAD)");
    }

    // The EEPROM code of an extended key is its set-2 code with bit 7 set.
    int16_t inhh = inh;
    if (extended > 0) {
      inhh = inh <= '1' ? inh + extended_digit_step : inh + extended_letter_step;
    }
    if (period != 0 && released == 0) con_printf("(%c%c)", inhh, inl);
    if (period != 0) con_printf(".");
    if (is(enter, inh, inl) && released > 0) con_printf("\n");
    if (period != 0) {
      released = 0;
      extended = 0;
    }
    // Esc ends the display, its press or its release, whatever prefix came before.
    if (is(esc, inh, inl)) return;
  }
}
