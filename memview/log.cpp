#include "memview/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstring>
#include <string>

#include "memview/register_map.h"
#include "pc/dos_path.h"
#include "pc/format.h"

namespace {

// A link in a folder that others can write to is followed only when the user or the folder's
// owner made it.
bool planted(int folder, const struct stat& link) {
  struct stat owner {};
  if (fstat(folder, &owner) != 0) return true;
  const bool others_write = (owner.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  return others_write && link.st_uid != geteuid() && link.st_uid != owner.st_uid;
}

}  // namespace

log_file open_log() {
  log_file log;
  const auto path = pc::dos_path(log_name);
  if (!path) {
    log.problem = std::string("cannot open ") + log_name + ": no folder stands for drive C";
    return log;
  }
  log.path = path->string();
  const auto failed = [&log](const std::string& why) {
    log.problem = "cannot open " + log.path + ": " + why;
    return log;
  };
  // A log at its size limit fails its write (EFBIG) and is cut back, rather than end the program
  // with the report torn.
  std::signal(SIGXFSZ, SIG_IGN);
  const int folder = open(path->parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return failed(std::strerror(errno));
  const std::string name = path->filename().string();
  int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY;
  struct stat link {};
  if (fstatat(folder, name.c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode)) {
    if (planted(folder, link)) {
      close(folder);
      return failed("a symbolic link of another user's making");
    }
  } else {
    // No link when looked at: one put there since is not followed either.
    flags |= O_NOFOLLOW;
  }
  const int fd = openat(folder, name.c_str(), flags, 0666);
  const int open_error = errno;
  close(folder);
  if (fd < 0) return failed(std::strerror(open_error));
  struct stat opened {};
  if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)) log.length_before = opened.st_size;
  log.stream = fdopen(fd, "ab");
  if (log.stream == nullptr) {
    failed(std::strerror(errno));
    close(fd);
  }
  return log;
}

int16_t log_printf(FILE* logfile, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = pc::vformat(format, args);
  va_end(args);

  for (char c : text) {
    if (c == '\0') break;  // as a C string ends
    if (c != '\n') {
      std::fputc(c, logfile);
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

int16_t close_log(log_file& log) {
  // Kept open past the close, to cut the file back if the close is what fails.
  const int kept = dup(fileno(log.stream));
  bool written = std::fflush(log.stream) == 0 && std::ferror(log.stream) == 0;
  written = std::fclose(log.stream) == 0 && written;
  log.stream = nullptr;
  if (!written && kept >= 0) (void)!ftruncate(kept, log.length_before);
  if (kept >= 0) close(kept);
  return written ? 0 : -1;
}
