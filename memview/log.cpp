#include "memview/log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstring>
#include <string>
#include <thread>

#include "pc/dos_path.h"
#include "pc/format.h"
#include "qxio/register_map.h"

namespace {

// A link in a folder that others can write to is followed only when the user or the folder's
// owner made it.
bool planted(int folder, const struct stat& link) {
  struct stat owner {};
  if (fstat(folder, &owner) != 0) return true;
  const bool others_write = (owner.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  return others_write && link.st_uid != geteuid() && link.st_uid != owner.st_uid;
}

// Why a file that is there is no log; "" for a regular file.
std::string not_regular(mode_t mode) {
  const char* kind = S_ISREG(mode)    ? nullptr
                     : S_ISFIFO(mode) ? "a FIFO"
                     : S_ISCHR(mode)  ? "a character device"
                     : S_ISBLK(mode)  ? "a block device"
                     : S_ISDIR(mode)  ? "a folder"
                     : S_ISSOCK(mode) ? "a socket"
                                      : "not a file";
  return kind == nullptr ? "" : std::string(kind) + ", not a regular file";
}

// Runs at once take turns at the end of the file, so that what one finds there (the line end
// before it, its own bytes after a failed write) is still there when it acts on it. The lock is
// held for one write; one that is held longer, by whatever holds it, is not waited for past this.
constexpr auto lock_patience = std::chrono::seconds(2);

void take_turn(int fd) {
  const auto until = std::chrono::steady_clock::now() + lock_patience;
  while (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK &&
         std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Whether the file ends with a line end; a file that cannot be read is taken to.
bool ends_a_line(int fd, off_t size) {
  char last = '\n';
  return size == 0 || pread(fd, &last, 1, size - 1) != 1 || last == '\n';
}

// Where the bytes of one append went.
struct written {
  off_t start = -1;  // -1: where is not known
  size_t count = 0;
  int error = 0;  // errno, when not all of them went
};

// Writes all of `text` at the end of the file: one write, and another for the rest only when the
// system took part of it.
written append(int fd, const std::string& text) {
  written out;
  while (out.count < text.size()) {
    const ssize_t n = write(fd, text.data() + out.count, text.size() - out.count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      out.error = n < 0 ? errno : ENOSPC;
      break;
    }
    const off_t end = lseek(fd, 0, SEEK_CUR);
    // O_APPEND puts each write at the end: the parts are one run of bytes only if they follow on.
    if (out.count == 0) {
      out.start = end - n;
    } else if (out.start >= 0 && end != out.start + static_cast<off_t>(out.count) + n) {
      out.start = -1;
    }
    out.count += static_cast<size_t>(n);
  }
  return out;
}

// Takes a report that failed back out of the file: its own bytes, and only while nothing came
// after them. "" when done (or nothing was written); else where the part that stays lies.
std::string take_back(int fd, const written& out, const std::string& shown) {
  if (out.count == 0) return "";
  struct stat now {};
  const off_t end = out.start + static_cast<off_t>(out.count);
  bool followed = false;
  if (out.start >= 0 && fd >= 0 && fstat(fd, &now) == 0) {
    if (now.st_size == end && ftruncate(fd, out.start) == 0) return "";
    followed = now.st_size != end;
  }
  return shown + " holds part of a report, " + std::to_string(out.count) + " bytes" +
         (out.start >= 0 ? " from byte " + std::to_string(out.start) : "") +
         (followed ? ", with more written after it" : ", that could not be taken out again");
}

}  // namespace

void log_printf(std::string& report, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = pc::vformat(format, args);
  va_end(args);

  for (char c : text) {
    if (c == '\0') break;  // as a C string ends
    if (c == '\n') {
      report += "\r\n";
    } else {
      report += c;
    }
  }
}

void log_register(std::string& report, int16_t address, int16_t value) {
  const char* const* row = RAM[address];
  log_printf(report, "RAM %2d holds $%02X (%d) %s\n", address, value, value, row[name_column]);
  for (int16_t g = bit_columns - 1; g >= 0; --g) {
    const char* text = row[g];
    const bool set = (value >> g) & 1;
    if (text[0] == '\0') continue;
    if (text[0] != ' ') {
      log_printf(report, "     bit %d = %d  %s\n", g, set ? 1 : 0, text);
    } else if (set) {
      log_printf(report, "  %s\n", text);
    }
  }
}

log_outcome append_log(const std::string& report) {
  log_outcome outcome;
  const auto path = pc::dos_path(log_name);
  if (!path) {
    outcome.problem = std::string("cannot open ") + log_name + ": no folder stands for drive C";
    return outcome;
  }
  const std::string shown = path->string();
  const auto failed = [&outcome, &shown](const char* what, const std::string& why) {
    outcome.problem = std::string("cannot ") + what + " " + shown + ": " + why;
    return outcome;
  };
  // A log at its size limit fails its write (EFBIG) and is taken back, rather than end the
  // program with the report torn.
  std::signal(SIGXFSZ, SIG_IGN);
  const int folder = open(path->parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return failed("open", std::strerror(errno));
  const std::string name = path->filename().string();
  // Not blocking: a FIFO with no reader must not hold the run (and the line) at its open.
  int flags = O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  struct stat link {};
  const bool there = fstatat(folder, name.c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0;
  if (there && S_ISLNK(link.st_mode)) {
    if (planted(folder, link)) {
      close(folder);
      return failed("open", "a symbolic link of another user's making");
    }
  } else {
    // No link when looked at: one put there since is not followed either.
    flags |= O_NOFOLLOW;
  }
  // Read too, to see how the file ends; a log the user may only write to is written all the same.
  int fd = openat(folder, name.c_str(), flags | O_RDWR, 0666);
  if (fd < 0 && errno == EACCES) fd = openat(folder, name.c_str(), flags | O_WRONLY, 0666);
  const int open_error = errno;
  struct stat seen {};
  const bool looked = fd < 0 && fstatat(folder, name.c_str(), &seen, 0) == 0;
  close(folder);
  if (fd < 0) {
    // A FIFO with no reader, or a socket, fails its open: say what stands there.
    const std::string kind = looked ? not_regular(seen.st_mode) : "";
    return failed("open", kind.empty() || S_ISDIR(seen.st_mode) ? std::strerror(open_error) : kind);
  }
  struct stat opened {};
  if (fstat(fd, &opened) != 0) {
    const int stat_error = errno;
    close(fd);
    return failed("open", std::strerror(stat_error));
  }
  if (const std::string kind = not_regular(opened.st_mode); !kind.empty()) {
    close(fd);
    return failed("open", kind);
  }

  take_turn(fd);
  struct stat before {};
  fstat(fd, &before);
  // A file that ends in the middle of a line (a torn report, or another program's text) gets a
  // line end first, so that the report starts on a line of its own.
  const std::string text = ends_a_line(fd, before.st_size) ? report : "\r\n" + report;
  const written out = append(fd, text);
  if (out.count == text.size()) {
    // Kept open past the close, to take the report back if the close is what fails.
    const int kept = dup(fd);
    const bool closed = close(fd) == 0;
    const int close_error = errno;
    if (!closed) outcome.partial = take_back(kept, out, shown);
    if (kept >= 0) close(kept);
    return closed ? outcome : failed("write", std::strerror(close_error));
  }
  outcome.partial = take_back(fd, out, shown);
  close(fd);
  return failed("write", std::strerror(out.error));
}
