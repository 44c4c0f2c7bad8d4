// MEMVIEW's log on drive C: a DOS text file, appended to by every run.
#pragma once

#include <cstdint>
#include <cstdio>

inline constexpr char log_name[] = "c:\\QXlog.txt";

// Opens the log for writing at its end, creating it when missing; never truncates it. Nothing
// (nullptr) when it cannot be opened.
FILE* open_log();

// Writes text to the log as a DOS text stream does: each "\n" goes out as CR LF, and the line is
// flushed as it ends. 0, or -1 once any write to the log has failed.
int16_t log_printf(FILE* logfile, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The block of one named register: its line with the value in hex and decimal, then a line for
// each bit name and for each flag whose bit is set, bit 7 first. 0, or -1 once a write has failed.
int16_t log_register(FILE* logfile, int16_t address, int16_t value);

// Closes the log. 0 when every write and the close succeeded, else -1.
int16_t close_log(FILE* logfile);
