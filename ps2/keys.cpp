// The keys of a US 104-key PC keyboard (Print Screen and Pause aside, whose codes are sequences
// rather than one key code), with their set-2 and set-1 codes and what they type.
#include <array>

#include "ps2/ps2.h"

namespace ps2 {
namespace {

// Holds one constant table of keys, from which every lookup in ps2.cpp is answered: by name, by
// code in either set, and by the character a key types. The 8042 translation is filled from the
// same rows, so a changed code here alters both what is sent for a key and how it is translated.
// The rows are reachable only through keys(), and a check run at compile time refuses a table in
// which those lookups by name or code could have two answers. E0 and KP merely make the true
// entries readable in the columns.
constexpr bool E0 = true;
// Rows that leave this last column out get the false default of Key. stroke_for_char passes over
// keypad rows, and '+' shows why: it searches the plain column first, so without the mark it would
// pick KPPlus with no Shift instead of Equal (0x55) with Shift held.
constexpr bool KP = true;
using enum Role;

// clang-format off
constexpr std::array kKeys = std::to_array<Key>({
  // name           set2  set1  E0     plain  shifted role         keypad
  {"Esc",           0x76, 0x01, false, 0x1B,  0x1B,   plain},
  {"F1",            0x05, 0x3B, false, 0,     0,      plain},
  {"F2",            0x06, 0x3C, false, 0,     0,      plain},
  {"F3",            0x04, 0x3D, false, 0,     0,      plain},
  {"F4",            0x0C, 0x3E, false, 0,     0,      plain},
  {"F5",            0x03, 0x3F, false, 0,     0,      plain},
  {"F6",            0x0B, 0x40, false, 0,     0,      plain},
  {"F7",            0x83, 0x41, false, 0,     0,      plain},  // the one key code above 0x7F
  {"F8",            0x0A, 0x42, false, 0,     0,      plain},
  {"F9",            0x01, 0x43, false, 0,     0,      plain},
  {"F10",           0x09, 0x44, false, 0,     0,      plain},
  {"F11",           0x78, 0x57, false, 0,     0,      plain},
  {"F12",           0x07, 0x58, false, 0,     0,      plain},

  {"Backquote",     0x0E, 0x29, false, '`',   '~',    plain},
  {"1",             0x16, 0x02, false, '1',   '!',    plain},
  {"2",             0x1E, 0x03, false, '2',   '@',    plain},
  {"3",             0x26, 0x04, false, '3',   '#',    plain},
  {"4",             0x25, 0x05, false, '4',   '$',    plain},
  {"5",             0x2E, 0x06, false, '5',   '%',    plain},
  {"6",             0x36, 0x07, false, '6',   '^',    plain},
  {"7",             0x3D, 0x08, false, '7',   '&',    plain},
  {"8",             0x3E, 0x09, false, '8',   '*',    plain},
  {"9",             0x46, 0x0A, false, '9',   '(',    plain},
  {"0",             0x45, 0x0B, false, '0',   ')',    plain},
  {"Minus",         0x4E, 0x0C, false, '-',   '_',    plain},
  {"Equal",         0x55, 0x0D, false, '=',   '+',    plain},
  {"Backspace",     0x66, 0x0E, false, '\b',  '\b',   plain},

  // Shift+Tab types nothing: the BIOS gives 0 and the scan code.
  {"Tab",           0x0D, 0x0F, false, '\t',  0,      plain},
  {"Q",             0x15, 0x10, false, 'q',   'Q',    plain},
  {"W",             0x1D, 0x11, false, 'w',   'W',    plain},
  {"E",             0x24, 0x12, false, 'e',   'E',    plain},
  {"R",             0x2D, 0x13, false, 'r',   'R',    plain},
  {"T",             0x2C, 0x14, false, 't',   'T',    plain},
  {"Y",             0x35, 0x15, false, 'y',   'Y',    plain},
  {"U",             0x3C, 0x16, false, 'u',   'U',    plain},
  {"I",             0x43, 0x17, false, 'i',   'I',    plain},
  {"O",             0x44, 0x18, false, 'o',   'O',    plain},
  {"P",             0x4D, 0x19, false, 'p',   'P',    plain},
  {"LeftBracket",   0x54, 0x1A, false, '[',   '{',    plain},
  {"RightBracket",  0x5B, 0x1B, false, ']',   '}',    plain},
  {"Backslash",     0x5D, 0x2B, false, '\\',  '|',    plain},

  {"CapsLock",      0x58, 0x3A, false, 0,     0,      caps_lock},
  {"A",             0x1C, 0x1E, false, 'a',   'A',    plain},
  {"S",             0x1B, 0x1F, false, 's',   'S',    plain},
  {"D",             0x23, 0x20, false, 'd',   'D',    plain},
  {"F",             0x2B, 0x21, false, 'f',   'F',    plain},
  {"G",             0x34, 0x22, false, 'g',   'G',    plain},
  {"H",             0x33, 0x23, false, 'h',   'H',    plain},
  {"J",             0x3B, 0x24, false, 'j',   'J',    plain},
  {"K",             0x42, 0x25, false, 'k',   'K',    plain},
  {"L",             0x4B, 0x26, false, 'l',   'L',    plain},
  {"Semicolon",     0x4C, 0x27, false, ';',   ':',    plain},
  {"Quote",         0x52, 0x28, false, '\'',  '"',    plain},
  {"Enter",         0x5A, 0x1C, false, '\r',  '\r',   plain},

  {"LeftShift",     0x12, 0x2A, false, 0,     0,      left_shift},
  {"Z",             0x1A, 0x2C, false, 'z',   'Z',    plain},
  {"X",             0x22, 0x2D, false, 'x',   'X',    plain},
  {"C",             0x21, 0x2E, false, 'c',   'C',    plain},
  {"V",             0x2A, 0x2F, false, 'v',   'V',    plain},
  {"B",             0x32, 0x30, false, 'b',   'B',    plain},
  {"N",             0x31, 0x31, false, 'n',   'N',    plain},
  {"M",             0x3A, 0x32, false, 'm',   'M',    plain},
  {"Comma",         0x41, 0x33, false, ',',   '<',    plain},
  {"Period",        0x49, 0x34, false, '.',   '>',    plain},
  {"Slash",         0x4A, 0x35, false, '/',   '?',    plain},
  {"RightShift",    0x59, 0x36, false, 0,     0,      right_shift},

  {"LeftCtrl",      0x14, 0x1D, false, 0,     0,      ctrl},
  {"LeftWin",       0x1F, 0x5B, E0,    0,     0,      plain},
  {"LeftAlt",       0x11, 0x38, false, 0,     0,      alt},
  {"Space",         0x29, 0x39, false, ' ',   ' ',    plain},
  {"RightAlt",      0x11, 0x38, E0,    0,     0,      alt},
  {"RightWin",      0x27, 0x5C, E0,    0,     0,      plain},
  {"Menu",          0x2F, 0x5D, E0,    0,     0,      plain},
  {"RightCtrl",     0x14, 0x1D, E0,    0,     0,      ctrl},

  {"Insert",        0x70, 0x52, E0,    0,     0,      plain},
  {"Delete",        0x71, 0x53, E0,    0,     0,      plain},
  {"Home",          0x6C, 0x47, E0,    0,     0,      plain},
  {"End",           0x69, 0x4F, E0,    0,     0,      plain},
  {"PageUp",        0x7D, 0x49, E0,    0,     0,      plain},
  {"PageDown",      0x7A, 0x51, E0,    0,     0,      plain},
  {"Up",            0x75, 0x48, E0,    0,     0,      plain},
  {"Down",          0x72, 0x50, E0,    0,     0,      plain},
  {"Left",          0x6B, 0x4B, E0,    0,     0,      plain},
  {"Right",         0x74, 0x4D, E0,    0,     0,      plain},

  {"NumLock",       0x77, 0x45, false, 0,     0,      num_lock},
  {"ScrollLock",    0x7E, 0x46, false, 0,     0,      scroll_lock},
  {"KPSlash",       0x4A, 0x35, E0,    '/',   '/',    plain, KP},
  {"KPAsterisk",    0x7C, 0x37, false, '*',   '*',    plain, KP},
  {"KPMinus",       0x7B, 0x4A, false, '-',   '-',    plain, KP},
  {"KPPlus",        0x79, 0x4E, false, '+',   '+',    plain, KP},
  {"KPEnter",       0x5A, 0x1C, E0,    '\r',  '\r',   plain, KP},
  {"KP7",           0x6C, 0x47, false, '7',   '7',    plain, KP},
  {"KP8",           0x75, 0x48, false, '8',   '8',    plain, KP},
  {"KP9",           0x7D, 0x49, false, '9',   '9',    plain, KP},
  {"KP4",           0x6B, 0x4B, false, '4',   '4',    plain, KP},
  {"KP5",           0x73, 0x4C, false, '5',   '5',    plain, KP},
  {"KP6",           0x74, 0x4D, false, '6',   '6',    plain, KP},
  {"KP1",           0x69, 0x4F, false, '1',   '1',    plain, KP},
  {"KP2",           0x72, 0x50, false, '2',   '2',    plain, KP},
  {"KP3",           0x7A, 0x51, false, '3',   '3',    plain, KP},
  {"KP0",           0x70, 0x52, false, '0',   '0',    plain, KP},
  {"KPDot",         0x71, 0x53, false, '.',   '.',    plain, KP},
});
// clang-format on

// The 8042 translates a code byte the same way whether or not an E0 came before it, so every key
// sharing a set-2 byte must share the set-1 byte too; and no two keys may share a name or a code.
constexpr bool table_is_consistent() {
  for (size_t i = 0; i < kKeys.size(); ++i) {
    // Starting at i + 1 meets each pair once and keeps a key from being compared with itself,
    // which would fail the name test at once.
    for (size_t j = i + 1; j < kKeys.size(); ++j) {
      const Key& a = kKeys[i];
      const Key& b = kKeys[j];
      // The names are string views, so this compares their text. key_by_name stops at the first
      // match, and a second row of the same name could never be found by it.
      if (a.name == b.name) return false;
      // make_translation indexes by the set-2 byte alone, so with unequal set-1 bytes the later
      // row would silently win for both keys. Home and KP7 share 0x6C and pass because both give
      // 0x47.
      if (a.set2 == b.set2 && a.set1 != b.set1) return false;
      // Codes need to be unique only among keys with the same prefix state, since key_by_set2 and
      // key_by_set1 match on both. LeftCtrl and RightCtrl are both 0x14 and 0x1D, yet pass because
      // only the right one has E0; a second key without a prefix on 0x14 would be refused.
      if (a.extended == b.extended && (a.set2 == b.set2 || a.set1 == b.set1)) return false;
    }
  }
  // Characters are not compared: '7' stands on both the 7 and KP7 rows, and the keypad mark
  // settles which one types it. Two rows without that mark giving the same character in the same
  // column would pass here, and stroke_for_char would take the earlier one.
  return true;
}
// Evaluated by the compiler, so a bad row stops the build and nothing is checked at run time. This
// is why the table and the function both have to stay constexpr.
static_assert(table_is_consistent());

}  // namespace

// The span refers to an array that lives as long as the program, so the Key pointers which the
// lookups take from it stay valid after the span itself is gone. They may be kept and never need
// freeing.
std::span<const Key> keys() { return kKeys; }

}  // namespace ps2
