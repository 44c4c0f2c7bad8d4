#include "memview/memview.h"

#include <string>

#include "memview/log.h"
#include "pc/console.h"
#include "qxio/qxio.h"
#include "qxio/register_map.h"

char revision[8] = "V1.22";

namespace {

// Entries per screen column; the columns are this many characters apart.
constexpr int16_t column_height = 20;
constexpr int16_t column_width = 20;

// The report of one run: the block of every named register, then the empty line that separates
// it from the next run's.
std::string report(const int16_t* dataptr) {
  std::string text;
  for (int16_t address = 0; address <= last_address; ++address)
    if (named(address)) log_register(text, address, dataptr[address]);
  log_printf(text, "\n");
  return text;
}

}  // namespace

void printhex(int16_t decimal) {
  static constexpr char digits[] = "0123456789ABCDEF";
  con_printf("%c%c", digits[(decimal >> 4) & 0x0F], digits[decimal & 0x0F]);
}

int16_t program() {
  int16_t dataptr[256];
  for (auto& value : dataptr) value = -1;

  con_printf("\n\nDumping RAM data...\n\n");
  const int16_t time_limit = 50;
  clrscr();
  flush_keyboard();

  int16_t num_displayed = 0;
  for (int16_t address = 0; address <= last_address; ++address) {
    if (!named(address)) continue;
    const int16_t in = read_ram(static_cast<char>(address), time_limit);
    // The read comes first, so a trace of it stands where the previous entry left the cursor.
    gotoxy(num_displayed / column_height * column_width + 1, num_displayed % column_height + 1);
    ++num_displayed;
    con_printf("RAM %3d holds ", address);
    if (in < 0) {
      con_printf("\nTimeout Error1");
      return 1;
    }
    dataptr[address] = in;
    printhex(in);
    con_printf("\n");
  }

  // The report goes into the log before the error flags are cleared, since once cleared their
  // values are kept nowhere but on the screen; the screen still tells it in the usual order.
  const log_outcome logged = append_log(report(dataptr));
  if (!logged.problem.empty()) {
    con_printf("\nAppending file %s", log_name);
    con_printf("\nFile error");
    pc::notice(logged.problem);
    if (!logged.partial.empty()) pc::notice(logged.partial);
    return 1;
  }
  write_ram(FREAK_L, 0);
  write_ram(FREAK_H, 0);
  con_printf("\nAppending file %s", log_name);
  return 0;
}

int memview_main(int argc, char* argv[]) {
  set_io_parameters(argc, argv);
  set_names();
  const int16_t stat = program();
  if (verbose) print_revision_lines("MEMVIEW", revision, "   ");
  con_printf("\nPress any key to exit");
  getch();
  return stat;
}
