/*
 * Describes MEMPOKE as constant data for pc::run_program: the help text, the exit codes, and the
 * functions that check and label its arguments.
 */
#include "mempoke/mempoke.h"
#include "qxio/qxio.h"

// Addresses from 256 up select high RAM by their excess over 256, so 300 is high RAM 44. Status 16
// does not prove that RAM is unchanged: after a bad pair, the pairs before it remain written.
// Since nothing is read back, status 0 means the pairs were sent, not that the QX was seen to hold
// them.
const pc::About mempoke_about = {
    .name = "mempoke",
    .title = "MEMPOKE",
    .revision = revision,
    .library = IOrevision,
    .synopsis = "[SWITCH]... ADDRESS VALUE [ADDRESS VALUE]...",
    .summary = "Writes values into the QX's RAM, pair by pair, through the keyboard line.",
    .details = R"(  ADDRESS     0 to 511, decimal; 256 to 511 are the QX's high RAM 0 to 255
  VALUE       0 to 255, decimal

Both have at most three digits. The first bad pair stops the run, and the
pairs before it stay written. An address with no value after it, where the
run would reach it, is a usage error, and nothing is written. Nothing is read
back.

Registers that change how the QX behaves:
  5           PORT A: the AUX pins (see levelset)
  12, 13      FREAK_L, FREAK_H: the error flags (memview shows and clears them)
  16          COM STAT: 0 is normal operation; 4 cuts the keyboard off from the
              computer, so no key reaches it until "mempoke 16 0"; 16 types
              every key code as hex digits (see codeshow)
With no QX on the line, a plain keyboard takes addresses 237 to 255 as its
own commands (237 sets its LEDs, 245 stops it scanning, 255 resets it).
)",
    .exit_status = R"(  0           every pair was written, or only switches were given
  16          usage error (nothing sent), or a bad address or value
)",
    .usage_error = mempoke_usage_error,
    .taken_as = mempoke_taken_as,
};
