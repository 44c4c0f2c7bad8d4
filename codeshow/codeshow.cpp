#include "codeshow/codeshow.h"

#include "qxio/qxio.h"

char revision[8] = "V2.00";

namespace {

// COM STAT bit 4, "HEXALL": every byte of key code goes to the computer as two typed hex digits.
constexpr char hexall = 0x10;

constexpr const char* banner_lines[] = {
    "Press and release 'Enter' key for a new line\n",
    "QX EEPROM codes are in between ()\n",
    "Press and release actions are separated by periods\n\n",
};

}  // namespace

int codeshow_main(int argc, char* argv[]) {
  // The banner comes before the switches are read, so it shows under -q too.
  clrscr();
  con_printf("\nCODESHOW %s...press 'Esc' key to exit\n", revision);
  for (const char* line : banner_lines) con_printf("%s", line);

  set_io_parameters(argc, argv);
  if (verbose) print_revision_lines("CODESHOW", revision);

  flush_keyboard();
  if (verbose) con_printf("\nSetting ASCII output mode\n");
  // The whole register is written: HEXALL alone, every other output control bit cleared.
  write_ram(com_stat, hexall);
  clear_held_keys();

  show_key_codes();
  restore_normal_operation();
  return 0;
}
