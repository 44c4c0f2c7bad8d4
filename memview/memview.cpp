#include "memview/memview.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "memview/log.h"
#include "memview/register_map.h"
#include "pc/console.h"
#include "qxio/qxio.h"

char revision[8] = "V1.22";

namespace {

// Addresses above this one are never read: the table names a few microcontroller registers up
// there, but they are not part of the dump.
constexpr int16_t last_address = 221;
// Entries per screen column; the columns are this many characters apart.
constexpr int16_t column_height = 20;
constexpr int16_t column_width = 20;

bool named(int16_t address) { return RAM[address][name_column][0] != '\0'; }

// Ends a run whose log went wrong; standard error tells which file and why.
int16_t file_error(const std::string& why) {
  con_printf("\nFile error");
  pc::notice(why);
  return 1;
}

// Appends the report of one run: the block of every named register, then the empty line that
// separates it from the next run's. Nothing when written; else why not, with the log as it was
// before.
std::string write_log(const int16_t* dataptr) {
  log_file log = open_log();
  if (log.stream == nullptr) return log.problem;
  bool written = true;
  for (int16_t address = 0; written && address <= last_address; ++address)
    if (named(address)) written = log_register(log.stream, address, dataptr[address]) == 0;
  written = written && log_printf(log.stream, "\n") == 0;
  const int write_error = errno;
  const bool closed = close_log(log) == 0;
  if (written && closed) return "";
  return "cannot write " + log.path + ": " + std::strerror(written ? errno : write_error);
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

  // The report goes safely into the log before the error flags are cleared: once cleared, their
  // values are kept nowhere else but on the screen.
  con_printf("\nAppending file %s", log_name);
  if (const std::string why = write_log(dataptr); !why.empty()) return file_error(why);
  write_ram(FREAK_L, 0);
  write_ram(FREAK_H, 0);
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
