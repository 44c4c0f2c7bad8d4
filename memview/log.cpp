#include "memview/log.h"

#include <cstdarg>
#include <vector>

#include "memview/register_map.h"
#include "pc/dos_path.h"

FILE* open_log() {
  const auto path = pc::dos_path(log_name);
  if (!path) return nullptr;
  return std::fopen(path->c_str(), "ab");
}

int16_t log_printf(FILE* logfile, const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::vector<char> text(length < 0 ? 1 : length + 1);
  std::vsnprintf(text.data(), text.size(), format, again);
  va_end(again);

  for (const char* c = text.data(); *c != '\0'; ++c) {
    if (*c != '\n') {
      std::fputc(*c, logfile);
    } else {
      std::fputs("\r\n", logfile);
      std::fflush(logfile);
    }
  }
  return std::ferror(logfile) ? -1 : 0;
}

int16_t log_register(FILE* logfile, int16_t address, int16_t value) {
  const char* const* row = RAM[address];
  log_printf(logfile, "RAM %2d holds $%02X (%d) %s\n", address, value, value, row[name_column]);
  for (int16_t g = bit_columns - 1; g >= 0; --g) {
    const char* text = row[g];
    const bool set = (value >> g) & 1;
    if (text[0] == '\0') continue;
    if (text[0] != ' ') {
      log_printf(logfile, "     bit %d = %d  %s\n", g, set ? 1 : 0, text);
    } else if (set) {
      log_printf(logfile, "  %s\n", text);
    }
  }
  return std::ferror(logfile) ? -1 : 0;
}

int16_t close_log(FILE* logfile) {
  const bool failed = std::ferror(logfile) != 0;
  return (std::fclose(logfile) != 0 || failed) ? -1 : 0;
}
