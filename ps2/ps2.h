// Facts of the PC keyboard line that both ends use: the line's command and answer bytes, the keys
// of a US PC keyboard with their set-2 and set-1 codes, the key and Shift state that types each
// ASCII character, and the 8042's translation of set 2 into set 1.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ps2 {

// Bytes on the line.
inline constexpr uint8_t kAck = 0xFA;
inline constexpr uint8_t kResend = 0xFE;
inline constexpr uint8_t kEcho = 0xEE;
inline constexpr uint8_t kBatOk = 0xAA;
inline constexpr uint8_t kSetLeds = 0xED;
inline constexpr uint8_t kExtendedPrefix = 0xE0;  // set 1 and set 2
inline constexpr uint8_t kPausePrefix = 0xE1;     // set 1 and set 2
inline constexpr uint8_t kReleasePrefix = 0xF0;   // set 2 only; set 1 sets bit 7 instead
inline constexpr uint8_t kSet1Release = 0x80;

// LED byte of kSetLeds.
inline constexpr uint8_t kLedScroll = 0x01;
inline constexpr uint8_t kLedNum = 0x02;
inline constexpr uint8_t kLedCaps = 0x04;

// The LEDs in the order they sit on the keyboard.
struct Led {
  uint8_t mask;
  std::string_view name;
};
inline constexpr Led kLeds[] = {{kLedNum, "Num"}, {kLedCaps, "Caps"}, {kLedScroll, "Scroll"}};
// The names of the LEDs `leds` lights, in that order: "Num Caps Scroll"; `none` for none.
std::string led_names(uint8_t leds, std::string_view none = {});

// What a key does for the BIOS besides typing a character.
enum class Role : uint8_t {
  plain,  // types a character or, with no ASCII, gives 0 and its scan code
  left_shift,
  right_shift,
  ctrl,
  alt,
  caps_lock,
  num_lock,
  scroll_lock,
};

struct Key {
  std::string_view name;  // "A", "1", "LeftShift", "F1", "Up", ...
  uint8_t set2;           // set-2 code, after the E0 prefix when `extended`
  uint8_t set1;           // set-1 code, after the E0 prefix when `extended`
  bool extended;          // sent with an E0 prefix
  char plain;             // ASCII typed without Shift, 0 for none
  char shifted;           // ASCII typed with Shift, 0 for none
  Role role;
  // On the numeric keypad, so never used to type a character for the QX. KP0-KP9 and KP. carry
  // their digit or '.' in both columns: the BIOS types it when Num Lock differs from Shift and
  // takes the key for the cursor key it doubles as otherwise.
  bool keypad = false;
};

// Every key of the table, in no particular order.
std::span<const Key> keys();

const Key* key_by_name(std::string_view name);
const Key* key_by_set2(uint8_t code, bool extended);
const Key* key_by_set1(uint8_t code, bool extended);
// The key of a code as the QX keeps it in its EEPROM: the set-2 code, bit 7 set for a key sent
// after an E0 prefix.
const Key* key_by_eeprom_code(uint8_t code);

// The key that types `c` on a US layout and whether Shift must be held. Covers the printable ASCII
// characters 0x20 to 0x7E, '\n' and '\r' (Enter), '\t', '\b' (Backspace) and 0x1B (Esc).
struct Stroke {
  const Key* key;
  bool shift;
};
std::optional<Stroke> stroke_for_char(char c);

// Set-2 bytes of a key press and of its release (E0 prefix where the key has one).
std::vector<uint8_t> make_codes(const Key& key);
std::vector<uint8_t> break_codes(const Key& key);

// Set-2 bytes that press and release `c`, Shift held around it where needed; empty when no key
// types `c`.
std::vector<uint8_t> press_codes(char c);
std::vector<uint8_t> release_codes(char c);

// The 8042's translation of one set-2 code into set 1 (the code with no prefix or release bit).
// Codes without a translation pass unchanged.
uint8_t set2_to_set1(uint8_t code);

// The 8042's translating input stage: takes set-2 bytes as they come off the line and gives the
// set-1 bytes the PC reads. F0 is held back and sets bit 7 of the code that follows it; E0, E1 and
// the line's answer bytes (FA, FE, EE, AA, ...) pass unchanged.
class Translator {
 public:
  std::optional<uint8_t> feed(uint8_t set2);

 private:
  bool release_ = false;
};

}  // namespace ps2
