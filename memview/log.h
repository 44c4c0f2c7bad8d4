// MEMVIEW's log on drive C: a DOS text file, appended to by every run. A run's report is built in
// memory, line by line, and goes into the file in one write, so a reader (or a run killed in the
// middle) sees either none of it or all of it, never a torn line; runs at once take turns.
#pragma once

#include <cstdint>
#include <string>

inline constexpr char log_name[] = "c:\\QXlog.txt";

// Adds text to a report as a DOS text stream writes it: each "\n" becomes CR LF.
void log_printf(std::string& report, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The block of one named register: its line with the value in hex and decimal, then a line for
// each bit name and for each flag whose bit is set, bit 7 first.
void log_register(std::string& report, int16_t address, int16_t value);

// What appending a report to the log came to.
struct log_outcome {
  std::string problem;  // "" when the report is in the log; else "cannot open|write PATH: REASON"
  std::string partial;  // when a failed write could not be taken back: where its part lies
};

// Appends the report at the end of the log, creating the file when missing and never truncating
// it. The log is a regular file or nothing: a FIFO, a device or a folder in its place is not
// opened, and a link of another user's making in a folder others can write to is not followed.
// A report that did not go in whole is taken out again, unless something came after it.
log_outcome append_log(const std::string& report);
