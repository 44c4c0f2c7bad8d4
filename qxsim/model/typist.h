// The QX's side of the line towards the computer: the queue of bursts waiting to go out, each due
// at the pace of the cable, and the typing of characters and hex digits as key presses.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qxsim/model/pace.h"

namespace qxsim {

// A byte for the computer and what it means, for the trace.
struct OutByte {
  uint8_t byte;
  std::string meaning;
  bool from_keyboard = false;  // sent by the keyboard behind the QX, passed on by the QX
  bool bad_parity = false;     // a fault has it go out with the wrong parity
  Micros at{0};                // when it goes onto the line (set as it is taken)
};

// What the QX holds for the computer and has not yet put on the line. The QX's own buffer is small
// (its RAM has ten bytes of keyout buffer), and it types a reply as it goes; this bound leaves
// room for its longest reply, the EEPROM's 130 characters typed in capitals (about 800 bytes),
// with ACKs and a few keys beside it. What does not fit is lost, and the QX flags the overflow.
inline constexpr std::size_t kOutputLimit = 1024;

// One character to type, and what happens to it on the way.
struct Keystroke {
  char c;
  std::string note;                 // added to the meaning of each of its bytes, when not empty
  bool shift_release_lost = false;  // its Shift is pressed but never released
  bool garbled = false;             // a fault turned it into another character
};

class Typist {
 public:
  explicit Typist(bool hex_upper) : hex_upper_(hex_upper) {}

  // Queues a burst that may start at `ready`: it starts once the line is free (after the gap that
  // keeps key actions apart, for a key action) and is due when its last byte has gone out.
  // Returns that time; nothing, with nothing queued, when it does not fit in kOutputLimit.
  std::optional<Micros> send(Micros ready, std::vector<OutByte> bytes, bool key_action);

  // Presses and releases the key of each character, Shift around it where needed. All or
  // nothing: false, with nothing queued, when they do not fit. Characters no key types are
  // skipped.
  bool type(std::span<const Keystroke> keys, Micros ready);
  // The two hex digits of `byte`, high first, in the QX's hex case.
  std::string hex(uint8_t byte) const;

  std::optional<Micros> next_due() const;
  std::vector<OutByte> take_due(Micros now);
  // The last byte that has gone out towards the computer by `now`, taken or not.
  std::optional<OutByte> last_out(Micros now) const;
  // Whether a byte is on its way out towards the computer at `now`.
  bool sending(Micros now) const;
  // How many bytes are queued.
  std::size_t pending() const { return pending_; }
  // Drops every burst queued but the release of a key whose press has gone out; returns how many
  // bytes went.
  std::size_t drop_pending();
  void clear();

 private:
  struct Burst {
    Micros due;
    std::vector<OutByte> bytes;
    bool presses = false;  // the press of a typed character: its release follows
  };

  void queue(Micros ready, std::vector<OutByte> bytes, bool key_action, bool presses = false);

  bool hex_upper_;
  std::deque<Burst> bursts_;
  std::size_t pending_ = 0;
  std::optional<Micros> line_free_;  // when the last queued burst has gone out
  std::optional<OutByte> last_taken_;
  bool key_down_ = false;  // the last burst taken pressed a typed character
};

// Meanings of the bytes of one set-2 key action, key by key: "key A make (keyboard)" with
// `source` "keyboard". Prefixes are named as such.
std::vector<OutByte> describe_key_action(std::span<const uint8_t> codes, std::string_view source);
// Meanings of the bytes of one key action that types the character `c`, as the QX types it: "make
// Shift", "make 'a'", "break prefix", each with `note` when there is one. The key's own code is
// drawn with the wrong parity when `garbled`.
std::vector<OutByte> describe_typed(std::span<const uint8_t> codes, char c, std::string_view note,
                                    bool garbled = false);

}  // namespace qxsim
