// The platform operations, acting on the installed machine.
#include "pc/platform.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "pc/format.h"
#include "pc/interrupt.h"
#include "pc/machine.h"

uint8_t read_kbc_status() { return pc::machine().read_kbc_status(); }

void write_kbc_data(uint8_t byte) { pc::machine().write_kbc_data(byte); }

// Only this bit goes; the other flag bits stay. It has to be cleared before the byte whose ACK is
// awaited is sent: a bit still set makes ack_flag_set() answer 1 at once, without waiting for the
// line.
void clear_ack_flag() {
  pc::machine().bios().flags() &= static_cast<uint8_t>(~pc::Bios::kAckReceived);
}

int ack_flag_set() { return pc::machine().ack_flag_set() ? 1 : 0; }

void clear_held_keys() {
  pc::machine().bios().shift_state() &= static_cast<uint8_t>(~pc::Bios::kHeldKeys);
}

int kbhit() { return pc::machine().kbhit() ? 1 : 0; }

int getch() { return pc::machine().getch(); }

// The 0 that opens an extended key is returned without an echo; the scan code comes from the next
// call, and getche() would echo that one as a character.
int getche() {
  int c = getch();
  if (c != 0) {
    char echo = static_cast<char>(c);
    pc::machine().console().write(std::string_view(&echo, 1));
  }
  return c;
}

void read_clock(clock_time* now) {
  pc::TimeOfDay t = pc::machine().read_clock();
  now->hours = static_cast<int16_t>(t.hours);
  now->minutes = static_cast<int16_t>(t.minutes);
  now->seconds = static_cast<int16_t>(t.seconds);
  now->hundredths = static_cast<int16_t>(t.hundredths);
}

void begin_command() { pc::begin_command(); }

void end_command() { pc::end_command(); }

void clrscr() { pc::machine().console().clear(); }

void gotoxy(int16_t column, int16_t row) { pc::machine().console().move_to(column, row); }

// Returns the length of the formatted text; a text that comes out empty gives 0 and never reaches
// the console.
int con_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = pc::vformat(format, args);
  va_end(args);
  if (!text.empty()) pc::machine().console().write(text);
  return static_cast<int>(text.size());
}
