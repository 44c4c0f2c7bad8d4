// Device identification (EEPROM and revision reads) and control of the QX's keyboard output to the
// computer.
#include "qxio/internal.h"
#include "qxio/qxio.h"

namespace {

constexpr char eeprom_read_command = static_cast<char>(0xA2);
constexpr char revision_read_command = static_cast<char>(0xAF);

// RAM address of the communication status register, and the value there that stops the QX's
// keyboard output to the computer. 0 is normal operation.
constexpr char comstat = 16;
constexpr char comout_dis = 4;
constexpr int16_t disable_attempts = 5;
constexpr int16_t enable_attempts = 10;

// The EEPROM reply is framed by 'X' or 'x'.
constexpr char eeprom_marker = 'x';
// The revision reply ends with a character that is '/' once bit 5 is set: '/' or 0x0F.
constexpr char revision_end = '/';

// Reads up to and including the first character that matches `marker` once bit 5 is set.
// Returns 0, or -1 on a time-out.
int16_t skip_to(char marker) {
  for (;;) {
    char key = getkey(reply_time_limit);
    if (key == 0) return -1;
    if ((key | case_bit) == marker) return 0;
  }
}

void complain(const char* message) {
  if (!IOquiet) con_printf("%s", message);
}

bool model_digit(char key, char a, char b) { return key == a || key == b; }

bool version_char(char key) { return key == '.' || (key >= '0' && key <= '9'); }

// Writes `value` into the communication status register until it reads back exactly, at most
// `attempts` times. `pause` is taken after every failed attempt.
bool set_comstat(char value, int16_t attempts, int16_t pause) {
  for (int16_t attempt = 0; attempt < attempts; ++attempt) {
    write_ram(comstat, value);
    flush_keyboard();
    clear_held_keys();
    wait(5);
    flush_keyboard();
    if (read_ram(comstat, reply_time_limit) == value) return true;
    if (verbose) con_printf("Retry...");
    if (pause) wait(pause);
  }
  return false;
}

}  // namespace

int16_t getEEPROM() {
  if (QXsoftware < paced_below) wait(1);
  clear_keyboard();
  if (verbose) con_printf("\nReading QX's EEPROM");
  write_port(eeprom_read_command);

  char key = getkey(reply_time_limit);
  if (key == 0) return -1;
  if ((key | case_bit) != eeprom_marker) {
    complain("\nIllegal start char#");
    return -2;
  }
  // Each byte is kept as soon as its pair is in: a failure leaves the earlier bytes new.
  for (int16_t i = 0; i < 64; ++i) {
    int16_t byte = read_hex_byte(reply_time_limit);
    if (byte < 0) return byte;
    EEPROM[i] = byte;
  }
  if (skip_to(eeprom_marker) < 0) return -1;

  if (QXsoftware < paced_below) wait(1);
  return 0;
}

int16_t getQXrevision() {
  clear_keyboard();
  if (verbose) con_printf("\nReading QX's revision number");
  write_port(revision_read_command);

  // Some firmware leads the reply with backslashes.
  char key;
  do {
    key = getkey(reply_time_limit);
    if (key == 0) return -1;
  } while (key == '\\');

  // Each character is stored as soon as it passes, so a failure leaves the earlier ones in place.
  if (!model_digit(key, '4', '6')) {
    complain("\nIllegal Model#");
    return -2;
  }
  QXrevision[0] = key;
  key = getkey(reply_time_limit);
  if (key == 0) return -1;
  if (!model_digit(key, '0', '4')) {
    complain("\nIllegal Model#");
    return -2;
  }
  QXrevision[1] = key;
  // Models 44 and 60 exist too; they leave the count of inputs as it was.
  if (QXrevision[0] == '4' && QXrevision[1] == '0') num_of_inputs = 40;
  if (QXrevision[0] == '6' && QXrevision[1] == '4') num_of_inputs = 64;

  key = getkey(reply_time_limit);
  if (key == 0) return -1;
  if ((key | case_bit) != 'v') {
    complain("\nIllegal REV");
    return -2;
  }
  QXrevision[2] = 'v';

  for (int16_t i = 3; i <= 6; ++i) {
    key = getkey(reply_time_limit);
    if (key == 0) return -1;
    if (!version_char(key)) {
      complain("\nIllegal version#");
      return -2;
    }
    QXrevision[i] = key;
  }
  QXrevision[7] = '\0';
  if (verbose) con_printf("\nQX revision is %s", QXrevision);

  // Digit, point, digit, digit: the version times 100. The character at position 4 is not used.
  QXsoftware = static_cast<int16_t>(100 * (QXrevision[3] - '0') + 10 * (QXrevision[5] - '0') +
                                    (QXrevision[6] - '0'));

  return skip_to(revision_end);
}

int16_t comout_disable() {
  if (verbose) con_printf("\nDisabling Comout..");
  bool done = set_comstat(comout_dis, disable_attempts, 5);
  if (verbose) con_printf(done ? "..Done" : "..Failed");
  // Never leave the QX mute on a doubt.
  if (!done) write_ram(comstat, 0);
  return done ? 0 : -1;
}

int16_t comout_enable() {
  if (verbose) con_printf("\nEnabling Comout..");
  bool done = set_comstat(0, enable_attempts, 0);
  if (verbose) {
    con_printf(done ? "..Done" : "..Unverified");
  } else if (!done) {
    // Shown whatever -q says: the keyboard may be dead until the QX is reset.
    con_printf("\nWarning - Comout may still be disabled!!!");
  }
  return done ? 0 : -1;
}

// Stopped while the output is off, a program switches it on again on its way out.
const pc::Restore comout_restore = {
    [] { comout_enable(); },
    "COM STAT (RAM 16) may still be 4, the QX sending no keys to the computer"};
