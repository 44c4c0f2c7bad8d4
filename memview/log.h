// MEMVIEW's log on drive C: a DOS text file, appended to by every run. A run's report goes in
// whole or not at all: on any failure the file is cut back to its length before the run, so the
// next run never appends to a torn line.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <string>

inline constexpr char log_name[] = "c:\\QXlog.txt";

struct log_file {
  FILE* stream = nullptr;  // nullptr: the log could not be opened, for the reason in `problem`
  off_t length_before = 0;
  std::string path;     // the file on this machine that stands for the log
  std::string problem;  // "cannot open PATH: REASON"
};

// Opens the log for writing at its end, creating it when missing; never truncates it. Drive C may
// be a folder others can write to: there a QXlog.txt that is a symbolic link of another user's
// making is not followed, as any other log that cannot be opened.
log_file open_log();

// Writes text to the log as a DOS text stream does: each "\n" goes out as CR LF, and the line is
// flushed as it ends. 0, or -1 once any write to the log has failed.
int16_t log_printf(FILE* logfile, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The block of one named register: its line with the value in hex and decimal, then a line for
// each bit name and for each flag whose bit is set, bit 7 first. 0, or -1 once a write has failed.
int16_t log_register(FILE* logfile, int16_t address, int16_t value);

// Closes the log. 0 when every write and the close succeeded; else the file is cut back to its
// length before the run, and -1.
int16_t close_log(log_file& log);
