// The QX's RAM commands: writes of the low and the high 256 bytes, reads with retries, and a write
// checked by reading it back.
#include <algorithm>

#include "qxio/internal.h"
#include "qxio/qxio.h"

namespace {

// Command bytes. A write is followed by the address and the two nibbles of the value, each byte
// acknowledged on its own; a read by the address, after which the QX types two hex digits.
constexpr auto ram_write_command = static_cast<char>(0xAD);
#ifndef QXIO_NO_HIGH_RAM
constexpr auto high_ram_write_command = static_cast<char>(0xA3);
#endif
constexpr auto ram_read_command = static_cast<char>(0xAC);

constexpr int16_t read_attempts = 3;
constexpr int16_t retry_pause = 5;  // hundredths

void write_command(char command, const char* area, char address, char data) {
  if (IOverbose) con_printf("\nWriting %d into %s location %d...", data, area, address);
  whole_command four_bytes;
  write_port(command);
  write_port(address);
  write_port(static_cast<char>((static_cast<uint8_t>(data) >> 4) & 0x0F));
  write_port(static_cast<char>(data & 0x0F));
  if (IOverbose) con_printf("  Done");
}

// The QX answers in the order it was asked. One that acknowledged the read command has typed
// before that ACK all it still owed to reads given up on, and the flush drops it with the rest;
// the ACK is the command's own only when every byte before it had its ACK in time. Otherwise the
// QX may type it yet: what the flush drops counts against it.
void drop_late_characters() {
  const bool caught_up = !ack_missed && ack_flag_set() != 0;
  const int16_t dropped = clear_keyboard();
  late_characters =
      caught_up ? int16_t{0} : static_cast<int16_t>(std::max(0, late_characters - dropped));
}

// Waits for each character still owed to earlier reads and drops it. False when one did not
// come within the time limit, which is then this read's time-out.
bool skip_late_characters(int16_t time_limit) {
  for (; late_characters > 0; --late_characters)
    if (getkey(time_limit) == 0) return false;
  return true;
}

}  // namespace

void write_ram(char address, char data) { write_command(ram_write_command, "RAM", address, data); }

#ifndef QXIO_NO_HIGH_RAM
void write_high_ram(char address, char data) {
  write_command(high_ram_write_command, "HIGH RAM", address, data);
}
#endif

int16_t single_pass_read_ram(char address, int16_t time_limit) {
  if (QXsoftware < paced_below) wait(1);
  {
    whole_command command_and_address;
    write_port(ram_read_command);
    drop_late_characters();
    write_port(address);
  }
  if (!skip_late_characters(time_limit)) {
    late_characters = static_cast<int16_t>(late_characters + 2);
    return -1;
  }
  int16_t unread = 0;
  int16_t byte = read_hex_byte(time_limit, &unread);
  late_characters = static_cast<int16_t>(late_characters + unread);
  if (byte < 0) return byte;
  // Its reply came after every byte sent before: the ACKs of all of them are in, or lost for good.
  ack_missed = false;
  if (QXsoftware < paced_below) wait(1);
  return byte;
}

int16_t read_ram(char address, int16_t time_limit) {
  int16_t value = -1;
  for (int16_t attempt = 0; attempt < read_attempts; ++attempt) {
    if (IOverbose) con_printf("\nReading RAM location %d..", address);
    value = single_pass_read_ram(address, time_limit);
    if (value >= 0) break;
    wait(retry_pause);
    if (IOverbose) con_printf("..Retry..");
  }
  if (value == -1) tell_no_answer();
  if (IOverbose) {
    if (value >= 0) {
      con_printf("Data is %d ", value);
    } else {
      con_printf("Failed");
    }
  }
  return value;
}

int16_t write_verify_ram(char address, char data, int16_t time_limit, int16_t mask) {
  if (IOverbose) con_printf("\nStarting a RAM write verify");
  write_ram(address, data);
  int16_t r_data = read_ram(address, time_limit);
  int16_t result = r_data;
  if (r_data >= 0) {
    // The byte read back is 0 to 255, so it is compared with the byte that was sent, not with its
    // sign-extended value: a mask wider than 8 bits must not fail every value from 128 up.
    auto sent = static_cast<int16_t>(static_cast<uint8_t>(data));
    result = ((r_data ^ sent) & mask) == 0 ? int16_t{0} : int16_t{-3};
  }
  if (IOverbose) con_printf(result != 0 ? "\nWrite verify failed" : "\nWrite verify Passed");
  return result;
}
