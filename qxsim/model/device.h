// The QX as seen from its two cables: the computer side of the keyboard line and the keyboard
// behind it. A pure model with no clock of its own: every call says what time it is, and what the
// QX sends to the computer is queued with the time it is due. The daemon (qxsim serve) drives it on
// the real clock, the PC test harness on a virtual one.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qxsim/model/faults.h"
#include "qxsim/model/keyboard.h"
#include "qxsim/model/pace.h"
#include "qxsim/model/registers.h"
#include "qxsim/model/trace.h"
#include "qxsim/model/typist.h"

namespace qxsim {

struct Command;
// Every command of the QX's own (commands.cpp).
std::span<const Command> qx_commands();

struct Options {
  int model = 40;                 // inputs of the model: 40 or 64
  std::string firmware = "1.03";  // the four version characters of the revision reply
  bool hex_upper = false;         // hex digits typed as capitals (with Shift)
  bool needs_ack = false;         // drop a byte that arrives before the previous one was ACKed
};

struct Status {
  int model;
  std::string firmware;
  uint8_t com_stat;                // RAM 16
  bool aux1_high;                  // PORT A bit 3: AUX1 driven high
  bool aux2_hi_z;                  // PORT A bit 4: AUX2 released (open drain, high impedance)
  uint8_t leds;                    // keyboard LEDs as the last 0xED set them (ps2::kLed* bits)
  std::vector<int> active_inputs;  // as labelled on the QX
  Faults faults;                   // the faults that are on
  bool keyboard_scanning;          // false while the PC has the keyboard disabled (F5)
  std::string com_stat_set_by;     // the line's user that last wrote COM STAT, when one did
};

class Device {
 public:
  // Throws std::invalid_argument for a model other than 40 or 64, or a firmware that is not four
  // characters the QX can type.
  explicit Device(Options options = {});

  const Options& options() const { return options_; }

  // Powers the QX off and on: RAM to its start values, outputs low, inputs released, the keyboard
  // behind it reset, a half-received command forgotten, the queue emptied. The EEPROM keeps its
  // contents and the faults stay as they were; the trace goes on, with the reset marked in it.
  void reset();

  // ---- The computer side of the line.
  // A byte the PC puts on the line at `now`. False when the QX did not take it because the line
  // hangs up (the hang-up fault): the program on it has lost it, as line_left says. The caller
  // cuts the line where it can; on a line that cannot be cut, every byte is not taken until the
  // fault is off.
  bool receive(uint8_t byte, Micros now);
  // When the next byte for the PC is due; nothing when none is queued.
  std::optional<Micros> next_due() const;
  // Every byte due for the PC by `now`, in order. Bytes of one key action (Shift and the key) are
  // due together, so a caller that asks at the due time gets them in one piece.
  std::vector<uint8_t> take_due(Micros now);
  // The program on the line has gone: what was still queued for it, and a command it left half
  // sent, are dropped, so that the next program starts on a quiet line. The release of a
  // character whose press went out still goes out, to nobody: take_due does not return it.
  void line_left();
  // Who is on the line from now on ("codeshow (pid 4242)"; empty for nobody), for the status to
  // tell who last wrote COM STAT.
  void set_line_user(std::string who) { line_user_ = std::move(who); }

  // ---- The keyboard behind the QX.
  // The keyboard sends these set-2 bytes, one key action after the other at a keyboard's pace (a
  // prefix E0, E1 or F0 goes with the byte after it). False, with nothing sent, while the PC has
  // the keyboard disabled.
  bool keyboard_send(std::span<const uint8_t> set2, Micros now);
  // Each character pressed and released on the keyboard, Shift around capitals and shifted
  // characters. Characters no key types are skipped. False as keyboard_send.
  bool type(std::string_view text, Micros now);

  // ---- The QX's inputs, numbered as labelled on the QX: 0 to 39, or 0 to 63 on a 64-input model.
  // While the output to the computer is on, an input types the key of its EEPROM byte: pressed
  // when it becomes active, released when it is released. Throws std::out_of_range for an input
  // the model does not have.
  void set_input(int n, bool active, Micros now);

  // ---- Direct access, not through the line. An address or index out of range throws
  // std::out_of_range.
  uint8_t peek(int address) const;  // 0 to 511; 256 up is high RAM
  void poke(int address, uint8_t value, Micros now);
  uint8_t eeprom(int index) const;  // 0 to 63
  void set_eeprom(int index, uint8_t value);
  // Switches a fault on or off (faults.h); `garble` says how, for the garble fault.
  void set_fault(Fault fault, bool on, Garble garble = {});
  // A silent QX still acknowledges every byte but types nothing.
  void set_silent(bool silent) { set_fault(Fault::silent, silent); }
  const Faults& faults() const { return faults_; }
  Status status() const;

  // The line's traffic since power-on.
  const Trace& trace() const { return trace_; }

  // The QX's command of this byte, if it is one (commands.cpp).
  static const Command* find_command(uint8_t byte);

 private:
  friend std::span<const Command> qx_commands();
  // The state the QX starts in (all reset() does but mark the trace).
  void power_on();
  // The commands, carried out once their operands are in (commands.cpp).
  std::string write_ram(std::span<const uint8_t> operands, Micros now);
  std::string write_high_ram(std::span<const uint8_t> operands, Micros now);
  std::string read_ram(std::span<const uint8_t> operands, Micros now);
  std::string read_eeprom(std::span<const uint8_t> operands, Micros now);
  std::string read_revision(std::span<const uint8_t> operands, Micros now);
  std::string read_inputs(std::span<const uint8_t> operands, Micros now);

  void take_operand(uint8_t byte, Micros now);
  void run(const Command& command, Micros now);
  void start_command(const Command& command, uint8_t byte, Micros now);
  void pass_to_keyboard(uint8_t byte, Micros now);
  void resend(Micros now);
  void acknowledge(Micros now);
  // Whether the drop-ack fault takes this ACK.
  bool ack_lost();
  // Types one of the QX's replies, unless it is silent.
  void reply(std::string_view text, Micros now);
  // The keystrokes of characters the QX types, as the faults leave them. `note` goes with each.
  std::vector<Keystroke> keystrokes(std::string_view text, std::string_view note = {});
  // What the QX could not queue for the computer (`what`, in answer to the byte just received;
  // else keys): the keyout buffer overflowed.
  void overflow(std::string_view what);
  // Key codes on their way to the computer, as COM STAT lets them through.
  void to_computer(std::span<const uint8_t> codes, Micros now, std::string_view source,
                   bool from_keyboard);

  Options options_;
  std::string line_user_;
  std::string com_stat_set_by_;
  std::array<uint8_t, kRamSize> ram_{};
  std::array<uint8_t, kEepromSize> eeprom_{};
  std::array<bool, kEepromSize> inputs_{};  // by label
  const Command* command_ = nullptr;        // whose operands are arriving
  std::vector<uint8_t> operands_;
  Micros last_byte_at_{0};
  std::optional<Micros> answer_due_;      // when the answer to the last byte taken goes out
  std::optional<Micros> departed_until_;  // what is due by then was for a program that has gone
  Faults faults_;
  unsigned acks_since_fault_ = 0;  // for drop-ack: every other one is lost
  std::mt19937 garble_random_;
  Keyboard keyboard_;
  Typist typist_;
  Trace trace_;
  bool overflowing_ = false;  // keys have been lost since the buffer last sent anything
};

}  // namespace qxsim
