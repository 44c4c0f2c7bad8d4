// QXIO: the device link library of the QX support programs.
//
// The QX sits on the keyboard line. The PC writes each command byte to the keyboard controller as
// if it were a keyboard command, the QX acknowledges it as a keyboard would (0xFA), and whatever
// the QX answers it types: ASCII characters that arrive in the BIOS keyboard buffer.
//
// This one header declares the three layers the programs use:
//   - the platform operations of the PC (keyboard controller, BIOS data area, keyboard buffer,
//     clock, console), declared and implemented in pc/ (pc/platform.h);
//   - the link operations and the RAM commands;
//   - the device identification and output control commands;
// and the library globals, shared by the library and the programs.
//
// Widths follow the PC the programs were written for: int is 16 bits (int16_t), long 32 bits
// (int32_t), char signed 8 bits (char, built with -fsigned-char).
#pragma once

#include <cstdint>

#include "pc/platform.h"
#include "pc/run.h"

// A program may be stopped (Ctrl-C, a closed terminal) only between whole commands: the bytes
// sent between these two go out together, each with its ACK wait, so the QX is never left with
// half a command that it would complete with the next program's bytes. They nest.
void begin_command();
void end_command();
struct whole_command {
  whole_command() { begin_command(); }
  ~whole_command() { end_command(); }
  whole_command(const whole_command&) = delete;
  whole_command& operator=(const whole_command&) = delete;
};

// ---- Library globals
// ------------------------------------------------------------------------------

extern int16_t verbose;
extern int16_t quiet;
extern int16_t IOverbose;
extern int16_t IOquiet;
extern int16_t EEPROM[64];
extern int16_t ack_time_limit;  // hundredths of a second; 0: do not wait for the ACK
extern uint32_t Wait_more4ready;
extern char IOrevision[8];
extern char QXrevision[9];
extern int16_t QXsoftware;
extern int16_t num_of_inputs;

// The three lines every program prints under -v: its own revision, the library's, the ACK time
// limit. `qxio_lead` stands before the library's line: a line break, or "   " where it goes on the
// program's own line (the register viewer).
void print_revision_lines(const char* program, const char* revision, const char* qxio_lead = "\n");

// Puts every global back to its initial value, as at program start (for running programs
// in-process).
void reset_io_globals();

// ---- Link core and RAM access
// ---------------------------------------------------------------------

void set_io_parameters(int argc, char* argv[]);
int32_t get_time();  // hundredths of a second since midnight
void wait(int16_t time);
void wait_4_ready();
void write_port(char command);
char getkey(int16_t time_limit);
void write_ram(char address, char data);
#ifndef QXIO_NO_HIGH_RAM
void write_high_ram(char address, char data);
#endif
// While a key waits in the keyboard buffer, takes it and drops it.
void flush_keyboard();
int16_t single_pass_read_ram(char address, int16_t time_limit);
int16_t read_ram(char address, int16_t time_limit);
int16_t write_verify_ram(char address, char data, int16_t time_limit, int16_t mask);

// ---- Device identification and output control
// -----------------------------------------------------

int16_t getEEPROM();
int16_t getQXrevision();
int16_t comout_disable();
int16_t comout_enable();
// What a program that switched the output off puts back when it is stopped (see pc/run.h).
extern const pc::Restore comout_restore;

// ---- Input state and AUX pins
// ---------------------------------------------------------------------

// Value of a hex digit character, 0 to 15, or -1.
int16_t ascii2dec(char text);

// The input state as the QX reports it: 8 inputs a data byte, bit 7 of the first byte bit
// position 0; a 0 bit is an active input. A QX reports 40 or 64 positions.
inline constexpr int16_t input_state_bytes = 8;
struct input_state {
  int16_t count = 0;  // bit positions reported
  uint8_t bytes[input_state_bytes] = {};
};
// Sends the input state command and reads the reply. Returns the number of bit positions
// reported (8 per data byte; only the first 64 are kept), or -1 when the read failed.
int16_t read_input_state(input_state& state);
// The bit position at which the QX reports input `input` (0 to 63).
int16_t input_position(int16_t input);
// True when the bit at `position` was reported and is active.
bool position_active(const input_state& state, int16_t position);

// The AUX pins as a level 0 to 3: bit 0 AUX1 (high), bit 1 AUX2 (left floating, HI-Z).
inline constexpr int16_t highest_aux_level = 3;
void set_aux_level(int16_t level);
// Reads them back: the level, or the failure of the RAM read.
int16_t read_aux_level(int16_t time_limit);
