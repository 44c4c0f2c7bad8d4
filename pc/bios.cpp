#include "pc/bios.h"

#include <cctype>

#include "ps2/ps2.h"

namespace pc {

namespace {

// Set-1 codes of the Shift keys, which some keyboards send with an E0 prefix around extended keys
// (a "fake shift"); the BIOS ignores those.
constexpr uint8_t kLeftShiftCode = 0x2A;
constexpr uint8_t kRightShiftCode = 0x36;
// What follows E1 in set 1: 1D 45 E1 9D C5 (Pause).
constexpr int kPauseTail = 5;

uint8_t role_bit(ps2::Role role) {
  switch (role) {
    case ps2::Role::left_shift:
      return Bios::kLeftShift;
    case ps2::Role::right_shift:
      return Bios::kRightShift;
    case ps2::Role::ctrl:
      return Bios::kCtrl;
    case ps2::Role::alt:
      return Bios::kAlt;
    case ps2::Role::caps_lock:
      return Bios::kCapsLock;
    case ps2::Role::num_lock:
      return Bios::kNumLock;
    case ps2::Role::scroll_lock:
      return Bios::kScrollLock;
    case ps2::Role::plain:
      break;
  }
  return 0;
}

}  // namespace

void Bios::on_byte(uint8_t code) {
  if (pause_bytes_ > 0) {
    --pause_bytes_;
    return;
  }
  switch (code) {
    case ps2::kAck:
      flags_ |= kAckReceived;
      return;
    case ps2::kResend:
      flags_ |= kResendReceived;
      return;
    case ps2::kExtendedPrefix:
      extended_ = true;
      return;
    case ps2::kPausePrefix:
      pause_bytes_ = kPauseTail;
      return;
    default:
      break;
  }
  bool extended = extended_;
  extended_ = false;
  bool release = (code & ps2::kSet1Release) != 0;
  uint8_t make = code & static_cast<uint8_t>(~ps2::kSet1Release);
  if (extended && (make == kLeftShiftCode || make == kRightShiftCode)) return;
  const ps2::Key* key = ps2::key_by_set1(make, extended);
  if (key == nullptr) return;

  uint8_t bit = role_bit(key->role);
  switch (key->role) {
    case ps2::Role::left_shift:
    case ps2::Role::right_shift:
    case ps2::Role::ctrl:
    case ps2::Role::alt:
      if (release)
        shift_state_ &= static_cast<uint8_t>(~bit);
      else
        shift_state_ |= bit;
      return;
    case ps2::Role::caps_lock:
    case ps2::Role::num_lock:
    case ps2::Role::scroll_lock:
      if (!release) shift_state_ ^= bit;
      return;
    case ps2::Role::plain:
      if (!release) key_press(*key);
      return;
  }
}

void Bios::key_press(const ps2::Key& key) {
  bool shift = (shift_state_ & (kLeftShift | kRightShift)) != 0;
  char ascii = 0;
  if (shift_state_ & kAlt) {
    ascii = 0;  // Alt with a key gives its scan code alone
  } else if (shift_state_ & kCtrl) {
    if (std::isalpha(static_cast<unsigned char>(key.plain)))
      ascii = static_cast<char>(key.plain & 0x1F);
  } else if (key.keypad && !key.extended &&
             (std::isdigit(static_cast<unsigned char>(key.plain)) || key.plain == '.')) {
    // The keypad's digits and point follow Num Lock (Shift reverses it); without it they are the
    // cursor keys, which give 0 and their scan code.
    bool digits = ((shift_state_ & kNumLock) != 0) != shift;
    ascii = digits ? key.plain : 0;
  } else if (std::isalpha(static_cast<unsigned char>(key.plain))) {
    ascii = (shift != ((shift_state_ & kCapsLock) != 0)) ? key.shifted : key.plain;
  } else {
    ascii = shift ? key.shifted : key.plain;
  }
  // A full buffer drops the key, as the BIOS does (with a beep).
  store_keystroke(static_cast<uint8_t>(ascii), key.set1);
}

bool Bios::store_keystroke(uint8_t ascii, uint8_t scan) {
  if (buffer_.size() >= kBufferKeys) return false;
  buffer_.push_back(Entry{ascii, scan});
  return true;
}

std::optional<uint8_t> Bios::take_char() {
  if (pending_scan_) {
    uint8_t scan = *pending_scan_;
    pending_scan_.reset();
    return scan;
  }
  if (buffer_.empty()) return std::nullopt;
  Entry entry = buffer_.front();
  buffer_.pop_front();
  if (entry.ascii == 0) pending_scan_ = entry.scan;
  return entry.ascii;
}

}  // namespace pc
