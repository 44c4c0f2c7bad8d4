// Lookups in the key table, the codes that type a character, and the 8042's translation.
#include "ps2/ps2.h"

#include <algorithm>
#include <array>

namespace ps2 {
namespace {

const Key* find_key(auto matches) {
  auto all = keys();
  auto it = std::ranges::find_if(all, matches);
  return it == all.end() ? nullptr : &*it;
}

const Key* key_of(uint8_t Key::*code, uint8_t value, bool extended) {
  return find_key([&](const Key& k) { return k.*code == value && k.extended == extended; });
}

const Key& left_shift_key() {
  static const Key& key = *find_key([](const Key& k) { return k.role == Role::left_shift; });
  return key;
}

// Set-2 byte to set-1 byte, taken from the key table: the 8042 translates the byte after an E0
// like any other, so the extended keys fill in the codes no single-byte key uses.
std::array<uint8_t, 256> make_translation() {
  std::array<uint8_t, 256> table{};
  for (size_t code = 0; code < table.size(); ++code) table[code] = static_cast<uint8_t>(code);
  for (const Key& k : keys()) table[k.set2] = k.set1;
  return table;
}

// Bytes the translating 8042 hands over as they come: prefixes and the keyboard's answers
// (0x00 and 0xFF are the key-detection errors / buffer overruns).
constexpr std::array<uint8_t, 8> kUntranslated = {
    kExtendedPrefix, kPausePrefix, kAck, kResend, kEcho, kBatOk, 0x00, 0xFF,
};

}  // namespace

const Key* key_by_name(std::string_view name) {
  return find_key([&](const Key& k) { return k.name == name; });
}

const Key* key_by_set2(uint8_t code, bool extended) { return key_of(&Key::set2, code, extended); }

const Key* key_by_eeprom_code(uint8_t code) {
  const bool extended = (code & 0x80) != 0;
  return key_by_set2(static_cast<uint8_t>(code & 0x7F), extended);
}

const Key* key_by_set1(uint8_t code, bool extended) { return key_of(&Key::set1, code, extended); }

std::optional<Stroke> stroke_for_char(char c) {
  if (c == '\n') c = '\r';  // Enter types a carriage return
  auto types = [c](char Key::*field) {
    return find_key([&](const Key& k) { return !k.keypad && k.*field == c && c != 0; });
  };
  if (const Key* key = types(&Key::plain)) return Stroke{key, false};
  if (const Key* key = types(&Key::shifted)) return Stroke{key, true};
  return std::nullopt;
}

std::vector<uint8_t> make_codes(const Key& key) {
  if (key.extended) return {kExtendedPrefix, key.set2};
  return {key.set2};
}

std::vector<uint8_t> break_codes(const Key& key) {
  if (key.extended) return {kExtendedPrefix, kReleasePrefix, key.set2};
  return {kReleasePrefix, key.set2};
}

std::vector<uint8_t> press_codes(char c) {
  auto stroke = stroke_for_char(c);
  if (!stroke) return {};
  std::vector<uint8_t> codes;
  if (stroke->shift) codes = make_codes(left_shift_key());
  auto key = make_codes(*stroke->key);
  codes.insert(codes.end(), key.begin(), key.end());
  return codes;
}

std::vector<uint8_t> release_codes(char c) {
  auto stroke = stroke_for_char(c);
  if (!stroke) return {};
  std::vector<uint8_t> codes = break_codes(*stroke->key);
  if (stroke->shift) {
    auto shift = break_codes(left_shift_key());
    codes.insert(codes.end(), shift.begin(), shift.end());
  }
  return codes;
}

uint8_t set2_to_set1(uint8_t code) {
  static const std::array<uint8_t, 256> table = make_translation();
  return table[code];
}

std::optional<uint8_t> Translator::feed(uint8_t set2) {
  if (set2 == kReleasePrefix) {
    release_ = true;
    return std::nullopt;
  }
  // A prefix or an answer between F0 and its code leaves the release pending.
  if (std::ranges::find(kUntranslated, set2) != kUntranslated.end()) return set2;
  uint8_t set1 = set2_to_set1(set2);
  if (release_) set1 |= kSet1Release;
  release_ = false;
  return set1;
}

std::string led_names(uint8_t leds, std::string_view none) {
  std::string names;
  for (const Led& led : kLeds)
    if (leds & led.mask) names += (names.empty() ? "" : " ") + std::string(led.name);
  return names.empty() ? std::string(none) : names;
}

}  // namespace ps2
