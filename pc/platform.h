// The platform operations of the PC that the library and the programs call: keyboard controller,
// BIOS data area, keyboard buffer, clock and console, acting on the installed machine.
#pragma once

#include <cstdint>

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
