// The QX's conversation read back from the line alone, as a logic analyser sees it: each byte is
// given the meaning the trace gives it, in the trace's own words. What only the QX itself knows is
// not on the line: which input typed a key (keys are the keyboard's), what a fault did, what a RAM
// read found but could not type. A read's value is what its reply typed.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "qxsim/model/commands.h"
#include "qxsim/model/keyboard.h"
#include "qxsim/model/trace.h"

namespace qxsim {

class Conversation {
 public:
  // A byte read off the line, in order, with the faults its frame had on the wires.
  void hear(char direction, uint8_t byte, Micros at, waveform::Faults faults = 0);
  // A frame that did not come whole: `bits` of `of` came.
  void hear_cut(char direction, uint8_t byte, Micros at, int bits, int of);

  // The lines whose meaning is settled, in order, with their frames' faults named after it. A line
  // waits while a later byte can still add to it (a RAM read's address, until its reply is typed;
  // a prefix, until its key).
  std::vector<TraceLine> take_settled() { return take(false); }
  // Every line: the line has gone quiet, or the capture ended.
  std::vector<TraceLine> take_all() { return take(true); }

 private:
  struct Expected {  // a byte due from the line in answer to one the PC sent
    OutByte out;
    Micros by;
  };
  struct Reply {  // a reply the QX is typing
    const Command* command;
    std::size_t line;  // the line its note goes on
    int address;
    std::string text;
    Micros last;  // when it was asked for, or its last character came
  };

  std::size_t add(char direction, uint8_t byte, std::string meaning, Micros at,
                  waveform::Faults faults);
  TraceLine& line(std::size_t number) { return lines_[number - first_]; }
  void from_computer(uint8_t byte, Micros at, waveform::Faults faults);
  void from_device(uint8_t byte, Micros at, waveform::Faults faults);
  void to_keyboard(uint8_t byte, Micros at, waveform::Faults faults);
  void expect(OutByte out, Micros by) { expected_.push_back({std::move(out), by}); }
  void run(const Command& command, Micros at);
  void key_action();
  // A character of the reply being typed, or of a key code in ASCII output mode.
  void typed(char c, Micros at);
  void code_digits(char c);
  void end_closing();
  std::vector<TraceLine> take(bool all);

  std::deque<TraceLine> lines_;
  std::size_t first_ = 0;            // the number of lines_[0]
  std::optional<std::size_t> held_;  // the first line that waits

  const Command* command_ = nullptr;  // whose operands are arriving
  std::vector<uint8_t> operands_;
  Micros last_from_computer_{0};
  Keyboard keyboard_;
  std::deque<Expected> expected_;
  std::optional<OutByte> last_out_;  // what a resend request repeats
  uint8_t com_stat_ = 0;
  std::deque<Reply> replies_;

  std::vector<uint8_t> action_;  // the key action arriving: prefixes, then its key
  std::size_t action_line_ = 0;  // the line of its first byte
  Micros action_at_{0};          // the time of its last
  bool shift_ = false;           // Shift went down for the character being typed
  // A key code typed as two hex digits: the line of its first byte and the digits so far.
  std::optional<std::size_t> code_line_;
  std::string code_digits_;
  // The last character of a reply or a code is being released, its bytes with this note.
  bool closing_ = false;
  std::string closing_note_;
};

}  // namespace qxsim
