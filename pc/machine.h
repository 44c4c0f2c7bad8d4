// The PC behind the platform operations: keyboard controller, BIOS keyboard handler, clock,
// console and the user's keyboard, joined to the QX by a Line.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "pc/bios.h"
#include "pc/clock.h"
#include "pc/console.h"
#include "pc/line.h"
#include "ps2/ps2.h"

namespace pc {

class UserKeys;

class Machine {
 public:
  // How long one poll of the platform waits for the line at most: well under the clock's hundredth,
  // so no timed loop notices it, long enough that polling costs next to no processor. The wait
  // ends as soon as the line or the user's keys bring something.
  static constexpr Micros kPollBound{2000};
  // Polls after something happened (a byte or key came or went, the clock ticked) that look at
  // nothing and wait for nothing: the few a program makes on its way to its next wait.
  static constexpr int kFreePolls = 3;
  // How long a byte written to the data port keeps the controller's input buffer full: the time to
  // clock eleven bits out on the line.
  static constexpr Micros kByteOut{1000};

  Machine(Clock& clock, Line& line, Console& console, UserKeys* user_keys = nullptr);

  // Keyboard controller.
  uint8_t read_kbc_status();
  void write_kbc_data(uint8_t byte);

  // BIOS data area and keyboard buffer; the polling calls take in what the line has brought.
  Bios& bios() { return bios_; }
  bool ack_flag_set();
  bool kbhit();
  // Whether a QX can be at the other end of the line at all.
  bool line_connected() const { return line_.connected(); }
  int getch();  // waits for a key

  TimeOfDay read_clock();
  Console& console() { return console_; }
  Clock& clock() { return clock_; }

  // A key action of the user (set-2 bytes of one press or release): pressed on the keyboard behind
  // the QX where the line has one, else handed to the BIOS directly.
  void press_user_key(std::span<const uint8_t> set2);

  // Waits at most `bound` for the line or the user's keys, then hands everything that has come to
  // the keyboard controller and the BIOS.
  void pump(Micros bound = kPollBound);

 private:
  // Waits at most `bound` (0: not at all) for the line or the user's keys, and takes in what they
  // have brought.
  void take_in(Micros bound);
  void from_line(uint8_t byte);
  void activity() { idle_polls_ = 0; }
  // How long a poll of the keyboard buffer, the ACK flag or the clock waits at most: to the first
  // moment a timed loop could see a change that is no byte (a byte ends the wait at once), the
  // next tick of the hundredths or the controller's input buffer emptying.
  Micros until_change();

  Clock& clock_;
  Line& line_;
  Console& console_;
  UserKeys* user_keys_;
  Bios bios_;
  ps2::Translator translator_;         // the 8042's, for bytes from the line
  ps2::Translator direct_translator_;  // for the user's keys when no keyboard is behind the line
  Micros input_full_until_{0};
  int idle_polls_ = 0;  // polls since something happened
  int last_hundredth_ = -1;
  std::vector<uint8_t> arrived_;
};

// The machine the platform operations act on.
void install(Machine* machine);
Machine& machine();

}  // namespace pc
