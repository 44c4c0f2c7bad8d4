/*
 * Makes gtest-friendly names out of arbitrary text. case_name walks the text one character at a
 * time: letters and digits stay, name_of supplies a word where it has one, and a hex code covers
 * the rest. words_name puts each word through case_name and joins the results.
 */
#include "tests/support/case_name.h"

#include <cctype>
#include <cstdio>

namespace qxtest {

namespace {

// A null result sends the caller to the hex code. '_' needs its own case because isalnum refuses
// it.
const char* name_of(char c) {
  switch (c) {
    case '-':
      return "Dash";
    case ' ':
      return "Space";
    case '.':
      return "Dot";
    case ',':
      return "Comma";
    case ':':
      return "Colon";
    case '/':
      return "Slash";
    case '\\':
      return "Backslash";
    case '_':
      return "_";
    case '"':
      return "Quote";
    case '\n':
      return "Newline";
    case '\r':
      return "Return";
    case '[':
      return "Bracket";
    case '~':
      return "Tilde";
    case '\x7f':
      return "Del";
    case '\t':
      return "Tab";
    case '\x1b':
      return "Esc";
    default:
      return nullptr;
  }
}

}  // namespace

std::string case_name(std::string_view text) {
  if (text.empty()) return "Empty";
  std::string name;
  for (char c : text) {
    // The cast matters where char is signed: isalnum is undefined for negative values other than
    // EOF.
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name.push_back(c);
    } else if (const char* word = name_of(c)) {
      name += word;
    } else {
      // Exactly x, two digits and the closing null. Without the cast a negative char would print
      // as FFFFFFxx and be cut off.
      char hex[4];
      std::snprintf(hex, sizeof hex, "x%02X", static_cast<unsigned char>(c));
      name += hex;
    }
  }
  return name;
}

std::string words_name(std::span<const std::string> words) {
  if (words.empty()) return "None";
  std::string name;
  // case_name returns at least "Empty", so `name` is empty only before the first word: {"", "-a"}
  // gives "Empty_Dasha".
  for (const std::string& word : words) name += (name.empty() ? "" : "_") + case_name(word);
  return name;
}

}  // namespace qxtest
