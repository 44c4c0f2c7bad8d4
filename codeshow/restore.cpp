#include "codeshow/codeshow.h"
#include "qxio/qxio.h"

namespace {

constexpr int16_t attempts = 10;
// Pause, in hundredths, before each write of COM STAT and again before its read-back, so that
// digits still being typed in ASCII mode have arrived and can be swept out of the buffer.
constexpr int16_t settle_time = 10;

}  // namespace

void restore_normal_operation() {
  flush_keyboard();
  int16_t error = 1;
  con_printf("\nRestoring Normal operation");
  for (int16_t i = 0; i < attempts; ++i) {
    wait(settle_time);
    if (verbose) con_printf("\nClearing ASCII mode");
    // 0 over the whole register: normal operation, whatever bits were set before the program ran.
    write_ram(com_stat, 0);
    wait(settle_time);
    flush_keyboard();
    if (verbose) con_printf("\nChecking Mode");
    // A failed read (negative) counts as not restored, as does any value other than 0.
    if (read_ram(com_stat, time_limit) == 0) {
      error = 0;
      break;
    }
  }
  con_printf(error ? "\nNot Restored!" : "\nComplete.");
}
