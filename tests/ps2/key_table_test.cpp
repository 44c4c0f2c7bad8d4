// Our key table against the public key code table: every key's set-1 and set-2 codes must be the
// ones listed there for the same key.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ps2/ps2.h"

namespace {

// Our names and the table's Linux names of the same keys.
const std::map<std::string_view, std::string> kLinuxName = {
    {"Esc", "KEY_ESC"},
    {"F1", "KEY_F1"},
    {"F2", "KEY_F2"},
    {"F3", "KEY_F3"},
    {"F4", "KEY_F4"},
    {"F5", "KEY_F5"},
    {"F6", "KEY_F6"},
    {"F7", "KEY_F7"},
    {"F8", "KEY_F8"},
    {"F9", "KEY_F9"},
    {"F10", "KEY_F10"},
    {"F11", "KEY_F11"},
    {"F12", "KEY_F12"},
    {"Backquote", "KEY_GRAVE"},
    {"1", "KEY_1"},
    {"2", "KEY_2"},
    {"3", "KEY_3"},
    {"4", "KEY_4"},
    {"5", "KEY_5"},
    {"6", "KEY_6"},
    {"7", "KEY_7"},
    {"8", "KEY_8"},
    {"9", "KEY_9"},
    {"0", "KEY_0"},
    {"Minus", "KEY_MINUS"},
    {"Equal", "KEY_EQUAL"},
    {"Backspace", "KEY_BACKSPACE"},
    {"Tab", "KEY_TAB"},
    {"Q", "KEY_Q"},
    {"W", "KEY_W"},
    {"E", "KEY_E"},
    {"R", "KEY_R"},
    {"T", "KEY_T"},
    {"Y", "KEY_Y"},
    {"U", "KEY_U"},
    {"I", "KEY_I"},
    {"O", "KEY_O"},
    {"P", "KEY_P"},
    {"LeftBracket", "KEY_LEFTBRACE"},
    {"RightBracket", "KEY_RIGHTBRACE"},
    {"Backslash", "KEY_BACKSLASH"},
    {"CapsLock", "KEY_CAPSLOCK"},
    {"A", "KEY_A"},
    {"S", "KEY_S"},
    {"D", "KEY_D"},
    {"F", "KEY_F"},
    {"G", "KEY_G"},
    {"H", "KEY_H"},
    {"J", "KEY_J"},
    {"K", "KEY_K"},
    {"L", "KEY_L"},
    {"Semicolon", "KEY_SEMICOLON"},
    {"Quote", "KEY_APOSTROPHE"},
    {"Enter", "KEY_ENTER"},
    {"LeftShift", "KEY_LEFTSHIFT"},
    {"Z", "KEY_Z"},
    {"X", "KEY_X"},
    {"C", "KEY_C"},
    {"V", "KEY_V"},
    {"B", "KEY_B"},
    {"N", "KEY_N"},
    {"M", "KEY_M"},
    {"Comma", "KEY_COMMA"},
    {"Period", "KEY_DOT"},
    {"Slash", "KEY_SLASH"},
    {"RightShift", "KEY_RIGHTSHIFT"},
    {"LeftCtrl", "KEY_LEFTCTRL"},
    {"LeftWin", "KEY_LEFTMETA"},
    {"LeftAlt", "KEY_LEFTALT"},
    {"Space", "KEY_SPACE"},
    {"RightAlt", "KEY_RIGHTALT"},
    {"RightWin", "KEY_RIGHTMETA"},
    {"Menu", "KEY_COMPOSE"},
    {"RightCtrl", "KEY_RIGHTCTRL"},
    {"Insert", "KEY_INSERT"},
    {"Delete", "KEY_DELETE"},
    {"Home", "KEY_HOME"},
    {"End", "KEY_END"},
    {"PageUp", "KEY_PAGEUP"},
    {"PageDown", "KEY_PAGEDOWN"},
    {"Up", "KEY_UP"},
    {"Down", "KEY_DOWN"},
    {"Left", "KEY_LEFT"},
    {"Right", "KEY_RIGHT"},
    {"NumLock", "KEY_NUMLOCK"},
    {"ScrollLock", "KEY_SCROLLLOCK"},
    {"KPSlash", "KEY_KPSLASH"},
    {"KPAsterisk", "KEY_KPASTERISK"},
    {"KPMinus", "KEY_KPMINUS"},
    {"KPPlus", "KEY_KPPLUS"},
    {"KPEnter", "KEY_KPENTER"},
    {"KP7", "KEY_KP7"},
    {"KP8", "KEY_KP8"},
    {"KP9", "KEY_KP9"},
    {"KP4", "KEY_KP4"},
    {"KP5", "KEY_KP5"},
    {"KP6", "KEY_KP6"},
    {"KP1", "KEY_KP1"},
    {"KP2", "KEY_KP2"},
    {"KP3", "KEY_KP3"},
    {"KP0", "KEY_KP0"},
    {"KPDot", "KEY_KPDOT"},
};

struct Codes {
  std::string set1;  // as the table writes them: "0x1e", "0xe048"
  std::string set2;
};

std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, ',')) {
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
      field = field.substr(1, field.size() - 2);
    fields.push_back(field);
  }
  return fields;
}

// Linux name to codes, from the first row of each name that has a set-2 code.
std::map<std::string, Codes> read_table() {
  std::ifstream in(QX_KEYMAPS_CSV);
  std::string line;
  if (!std::getline(in, line)) return {};
  auto header = split(line);
  auto column = [&](std::string_view name) {
    return std::find(header.begin(), header.end(), name) - header.begin();
  };
  auto linux_name = column("Linux Name");
  auto set1 = column("AT set1 keycode");
  auto set2 = column("AT set2 keycode");
  std::map<std::string, Codes> table;
  while (std::getline(in, line)) {
    auto fields = split(line);
    fields.resize(header.size());
    if (fields[set2].empty()) continue;
    table.try_emplace(fields[linux_name], Codes{fields[set1], fields[set2]});
  }
  return table;
}

std::string as_table_writes(const ps2::Key& key, uint8_t code) {
  char text[8];
  std::snprintf(text, sizeof text, key.extended ? "0xe0%02x" : "0x%02x", code);
  return text;
}

TEST(KeyTable, AgreesWithThePublicTable) {
  auto table = read_table();
  ASSERT_FALSE(table.empty()) << "cannot read " << QX_KEYMAPS_CSV;
  for (const ps2::Key& key : ps2::keys()) {
    SCOPED_TRACE(std::string(key.name));
    auto name = kLinuxName.find(key.name);
    ASSERT_NE(name, kLinuxName.end()) << "no counterpart named for this key";
    auto row = table.find(name->second);
    ASSERT_NE(row, table.end()) << name->second << " not in the table";
    EXPECT_EQ(as_table_writes(key, key.set1), row->second.set1);
    EXPECT_EQ(as_table_writes(key, key.set2), row->second.set2);
  }
}

TEST(KeyTable, HasEveryKeyOfTheKeyboard) {
  EXPECT_EQ(ps2::keys().size(), kLinuxName.size());
  for (const auto& [name, linux_name] : kLinuxName)
    EXPECT_NE(ps2::key_by_name(name), nullptr) << name;
}

TEST(KeyTable, LooksUpByEitherCodeWithItsPrefix) {
  const ps2::Key* up = ps2::key_by_name("Up");
  const ps2::Key* kp8 = ps2::key_by_name("KP8");
  ASSERT_NE(up, nullptr);
  ASSERT_NE(kp8, nullptr);
  EXPECT_EQ(ps2::key_by_set2(0x75, true), up);
  EXPECT_EQ(ps2::key_by_set2(0x75, false), kp8);
  EXPECT_EQ(ps2::key_by_set1(0x48, true), up);
  EXPECT_EQ(ps2::key_by_set1(0x48, false), kp8);
  EXPECT_EQ(ps2::key_by_set2(0x00, false), nullptr);
  EXPECT_EQ(ps2::key_by_name("NoSuchKey"), nullptr);
}

// The QX keeps a key in its EEPROM as its set-2 code, with bit 7 for a key after an E0 prefix.
TEST(KeyTable, LooksUpAnEepromCodeWithBit7ForThePrefix) {
  EXPECT_EQ(ps2::key_by_eeprom_code(0xF5), ps2::key_by_name("Up"));
  EXPECT_EQ(ps2::key_by_eeprom_code(0x75), ps2::key_by_name("KP8"));
  EXPECT_EQ(ps2::key_by_eeprom_code(0x1C), ps2::key_by_name("A"));
  EXPECT_EQ(ps2::key_by_eeprom_code(0x00), nullptr);
  EXPECT_EQ(ps2::key_by_eeprom_code(0x80), nullptr);
}

}  // namespace
