// The BIOS keyboard handler (INT 9) and the BIOS data-area bytes it keeps: it takes the set-1
// bytes the 8042 hands over, sets the ACK flag on 0xFA, tracks Shift, Ctrl, Alt and the lock keys
// in the shift-state byte, and puts the character of each key press into the keyboard buffer.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

namespace ps2 {
struct Key;
}

namespace pc {

class Bios {
 public:
  // 0040:0017, shift state.
  static constexpr uint8_t kRightShift = 0x01;
  static constexpr uint8_t kLeftShift = 0x02;
  static constexpr uint8_t kCtrl = 0x04;
  static constexpr uint8_t kAlt = 0x08;
  static constexpr uint8_t kHeldKeys = 0x0F;
  static constexpr uint8_t kScrollLock = 0x10;
  static constexpr uint8_t kNumLock = 0x20;
  static constexpr uint8_t kCapsLock = 0x40;
  // 0040:0097, keyboard LED and flag byte.
  static constexpr uint8_t kAckReceived = 0x10;
  static constexpr uint8_t kResendReceived = 0x20;
  // The buffer at 0040:001E holds 16 words, of which 15 can be used.
  static constexpr std::size_t kBufferKeys = 15;

  // One byte from the keyboard controller.
  void on_byte(uint8_t set1);

  uint8_t& shift_state() { return shift_state_; }  // 0040:0017
  uint8_t& flags() { return flags_; }              // 0040:0097

  bool has_key() const { return !buffer_.empty() || pending_scan_.has_value(); }
  // INT 16h function 05h: a keystroke put into the buffer as a resident program puts one, any
  // character code included (128 and up, as Alt and the keypad give). False when the buffer is
  // full.
  bool store_keystroke(uint8_t ascii, uint8_t scan);
  // The next character, as getch gives it: an extended key gives 0 and, on the next call, its scan
  // code.
  std::optional<uint8_t> take_char();

 private:
  struct Entry {
    uint8_t ascii;
    uint8_t scan;
  };
  void key_press(const ps2::Key& key);

  uint8_t shift_state_ = 0;
  uint8_t flags_ = 0;
  bool extended_ = false;  // an E0 has come
  int pause_bytes_ = 0;    // bytes of the E1 sequence still to swallow
  std::deque<Entry> buffer_;
  std::optional<uint8_t> pending_scan_;  // second code of an extended key
};

}  // namespace pc
