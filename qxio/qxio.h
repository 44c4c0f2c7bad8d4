// QXIO: the device link library of the QX support programs.
//
// The QX sits on the keyboard line. The PC writes each command byte to the keyboard controller as
// if it were a keyboard command, the QX acknowledges it as a keyboard would (0xFA), and whatever
// the QX answers it types: ASCII characters that arrive in the BIOS keyboard buffer.
//
// This one header declares the three layers the programs use:
//   - the platform operations of the PC (keyboard controller, BIOS data area, keyboard buffer,
//     clock, console), implemented in pc/;
//   - the link operations and the RAM commands;
//   - the device identification and output control commands;
// and the library globals, shared by the library and the programs.
//
// Widths follow the PC the programs were written for: int is 16 bits (int16_t), long 32 bits
// (int32_t), char signed 8 bits (char, built with -fsigned-char).
#pragma once

#include <cstdint>

// ---- Platform operations of the PC
// ----------------------------------------------------------------

// Keyboard controller status, port 0x64. Bit 1 is set while the controller's input buffer is full,
// that is while a byte written to the data port is still going out on the keyboard line.
inline constexpr uint8_t kbc_input_full = 0x02;
uint8_t read_kbc_status();
// Writes one byte to the keyboard data port 0x60: it goes out on the keyboard line to the QX.
void write_kbc_data(uint8_t byte);

// BIOS keyboard flag byte 0040:0097, bit 4: set by the keyboard interrupt on an ACK (0xFA).
void clear_ack_flag();
int ack_flag_set();
// Clears bits 0 to 3 (right Shift, left Shift, Ctrl, Alt held) of the BIOS shift-state byte at
// 0040:0017; the lock bits 4 to 7 stay.
void clear_held_keys();

// Keyboard buffer. getch waits for a key; an extended key gives 0 and then its scan code.
int kbhit();
int getch();
int getche();  // as getch, and echoes the character on the console

// Time of day from the PC clock.
struct clock_time {
  int16_t hours;       // 0 to 23
  int16_t minutes;     // 0 to 59
  int16_t seconds;     // 0 to 59
  int16_t hundredths;  // 0 to 99
};
void read_clock(clock_time* now);

// Console: standard output, written through at once, in the order written.
void clrscr();
void gotoxy(int16_t column, int16_t row);  // both counted from 1 at the top left
int con_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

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
int16_t single_pass_read_ram(char address, int16_t time_limit);
int16_t read_ram(char address, int16_t time_limit);
int16_t write_verify_ram(char address, char data, int16_t time_limit, int16_t mask);

// ---- Device identification and output control
// -----------------------------------------------------

int16_t getEEPROM();
int16_t getQXrevision();
int16_t comout_disable();
int16_t comout_enable();
