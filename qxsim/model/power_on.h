// What the QX holds when it is switched on: the start values of its RAM and the key codes that its
// EEPROM holds as delivered.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "qxsim/model/registers.h"

namespace qxsim {

struct RamStart {
  uint8_t address;
  uint8_t value;
};

// The RAM bytes that are not 0 after power-on. Everything else, high RAM included, starts at 0.
std::span<const RamStart> ram_start();

// One input's key as delivered: the set-2 code, with bit 7 set for a key that comes after an E0
// prefix, and the key's name on a US keyboard.
struct InputKey {
  uint8_t code;
  std::string_view name;
};

// The start EEPROM, indexed by input as labelled on the QX. Inputs 0 to 39 (all a 40-input QX has)
// type letters, digits and the arrows; 40 to 63 the function keys and the common control keys.
// F7 is left out: its set-2 code 83 has bit 7 set, which the EEPROM takes for an E0 prefix.
//   0-25 A-Z        26-35 0-9        36 Up  37 Down  38 Left  39 Right
//   40-45 F1-F6     46-50 F8-F12     51 Delete    52 Enter  53 Space  54 Esc  55 Tab  56 Backspace
//   57 LeftShift  58 LeftCtrl  59 LeftAlt  60 Home  61 End  62 PageUp  63 PageDown
inline constexpr std::array<InputKey, kEepromSize> kStartEeprom{{
    {0x1C, "A"},    {0x32, "B"},         {0x21, "C"},         {0x23, "D"},        {0x24, "E"},
    {0x2B, "F"},    {0x34, "G"},         {0x33, "H"},         {0x43, "I"},        {0x3B, "J"},
    {0x42, "K"},    {0x4B, "L"},         {0x3A, "M"},         {0x31, "N"},        {0x44, "O"},
    {0x4D, "P"},    {0x15, "Q"},         {0x2D, "R"},         {0x1B, "S"},        {0x2C, "T"},
    {0x3C, "U"},    {0x2A, "V"},         {0x1D, "W"},         {0x22, "X"},        {0x35, "Y"},
    {0x1A, "Z"},    {0x45, "0"},         {0x16, "1"},         {0x1E, "2"},        {0x26, "3"},
    {0x25, "4"},    {0x2E, "5"},         {0x36, "6"},         {0x3D, "7"},        {0x3E, "8"},
    {0x46, "9"},    {0xF5, "Up"},        {0xF2, "Down"},      {0xEB, "Left"},     {0xF4, "Right"},
    {0x05, "F1"},   {0x06, "F2"},        {0x04, "F3"},        {0x0C, "F4"},       {0x03, "F5"},
    {0x0B, "F6"},   {0x0A, "F8"},        {0x01, "F9"},        {0x09, "F10"},      {0x78, "F11"},
    {0x07, "F12"},  {0xF1, "Delete"},    {0x5A, "Enter"},     {0x29, "Space"},    {0x76, "Esc"},
    {0x0D, "Tab"},  {0x66, "Backspace"}, {0x12, "LeftShift"}, {0x14, "LeftCtrl"}, {0x11, "LeftAlt"},
    {0xEC, "Home"}, {0xE9, "End"},       {0xFD, "PageUp"},    {0xFA, "PageDown"},
}};

}  // namespace qxsim
