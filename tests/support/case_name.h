// Readable, stable names for the cases of parameterised test suites, made from what the case
// holds: gtest allows only letters, digits and '_' in them.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace qxtest {

// Letters and digits as they are; any other character by its name ("Dash", "Space", "Dot", ...)
// or else as x and its hex code, so that different texts give different names. "" gives "Empty".
std::string case_name(std::string_view text);

// Words, a command line say, each as above, joined by '_'; no words give "None".
std::string words_name(std::span<const std::string> words);

}  // namespace qxtest
