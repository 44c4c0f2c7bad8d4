// The link core: the common switches, the clock and the waits built on it, the one-byte command
// link with its ACK wait, and the reception of the characters the QX types.
#include <string>

#include "pc/console.h"
#include "pc/line.h"
#include "pc/machine.h"
#include "qxio/internal.h"
#include "qxio/qxio.h"

namespace {

// How long wait_4_ready waits for the keyboard controller to take a byte, in hundredths. A
// controller that never gets ready is treated like a missing ACK: the byte goes out anyway.
constexpr int16_t ready_time_limit = 100;

}  // namespace

void set_io_parameters(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (arg[0] != '-') continue;
    // The third character is looked at only after a letter matched, so it is never past the end.
    switch (arg[1] | case_bit) {  // capitals count alike
      case 'v':
        ++verbose;
        if ((arg[2] | case_bit) == 'v') ++IOverbose;
        break;
      case 'q':
        ++quiet;
        if ((arg[2] | case_bit) == 'q') ++IOquiet;
        break;
      case 'a':
        if (arg[2] >= '0' && arg[2] <= '9') ack_time_limit = static_cast<int16_t>(arg[2] - '0');
        break;
      default:
        break;
    }
  }
}

int32_t get_time() {
  clock_time t;
  read_clock(&t);
  return int32_t{t.hours} * 360000 + int32_t{t.minutes} * 6000 + int32_t{t.seconds} * 100 +
         int32_t{t.hundredths};
}

void wait(int16_t time) {
  int32_t start_time = get_time();
  if (IOverbose) con_printf(":");
  do {
    int32_t now = get_time();
    midnight_correction(now, start_time);
  } while (get_time() < start_time + time);
}

void wait_4_ready() {
  // Extra busy work for controllers that need a moment; no program asks for it.
  volatile uint32_t count = Wait_more4ready;
  while (count > 1) count = count - 1;
  int32_t start_time = get_time();
  while (read_kbc_status() & kbc_input_full) {
    int32_t now = get_time();
    midnight_correction(now, start_time);
    if (now >= start_time + ready_time_limit) break;
  }
}

void write_port(char command) {
  // Its ACK is waited for before a stop: a late ACK would pass for the ACK of the next byte sent.
  whole_command byte;
  if (IOverbose) con_printf("@");
  wait_4_ready();
  if (IOverbose) con_printf("#");
  clear_ack_flag();
  write_kbc_data(static_cast<uint8_t>(command));
  int32_t start_time = get_time();
  bool acknowledged = false;
  // The flag is looked at before the time, so a reply that is already there always counts.
  if (ack_time_limit != 0) {
    for (;;) {
      int32_t now = get_time();
      midnight_correction(now, start_time);
      clear_held_keys();
      if (ack_flag_set()) {
        acknowledged = true;
        break;
      }
      if (now >= start_time + ack_time_limit) break;
    }
  }
  if (!acknowledged) ack_missed = true;
  if (IOverbose) con_printf(acknowledged ? "$" : "X");
}

char getkey(int16_t time_limit) {
  int32_t start_time = get_time();
  if (IOverbose) con_printf(" ?");
  char key = 0;
  // A 0 from the buffer (the first half of an extended key) does not end the wait.
  for (;;) {
    int32_t now = get_time();
    midnight_correction(now, start_time);
    // A Shift the QX pressed around a capital must not stay held if its release went missing.
    clear_held_keys();
    if (kbhit()) key = static_cast<char>(getch());
    if (key != 0 || now >= start_time + time_limit) break;
  }
  if (IOverbose) {
    con_printf(key != 0 ? "!" : "Getkey Timeout");
  } else if (key == 0 && !IOquiet) {
    con_printf("\nGetkey Timeout error");
  }
  return key;
}

void tell_no_answer() {
  // With nothing on the line, or the line lost (which was told), there is no QX to blame.
  if (told_no_answer || IOquiet || !pc::machine().line_connected()) return;
  told_no_answer = true;
  pc::notice(std::string("the QX did not answer; if one is on the line, it may be left with its "
                         "output to the computer off or in ASCII mode (COM STAT, RAM 16), or with "
                         "a command half sent: ") +
             pc::kPutBack);
}

int16_t hex_digit(char c) {
  // After bit 5 is set, 'a' to 'f' lie 39 above the character after '9'.
  auto v = static_cast<int8_t>(c | case_bit);
  if (v > '9') v = static_cast<int8_t>(v - 39);
  if (v < 0x30 || v > 0x3F) return -1;
  return static_cast<int16_t>(v - 0x30);
}

void flush_keyboard() {
  while (kbhit()) getch();
}

int16_t clear_keyboard() {
  clear_held_keys();
  int16_t dropped = 0;
  for (; kbhit(); ++dropped) getch();
  clear_held_keys();
  return dropped;
}

int16_t read_hex_digit(int16_t time_limit) {
  char key = getkey(time_limit);
  if (key == 0) return -1;
  int16_t value = hex_digit(key);
  return value < 0 ? int16_t{-2} : value;
}

int16_t read_hex_byte(int16_t time_limit, int16_t* unread) {
  int16_t missing = 0;
  int16_t high = read_hex_digit(time_limit);
  int16_t low = high < 0 ? high : read_hex_digit(time_limit);
  if (high == -1) {
    missing = 2;
  } else if (high == -2 || low == -1) {
    missing = 1;
  }
  if (unread != nullptr) *unread = missing;
  if (high < 0) return high;
  if (low < 0) return low;
  return static_cast<int16_t>(high * 16 + low);
}
