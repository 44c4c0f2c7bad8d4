// printf into a string, for the console and the log alike.
#pragma once

#include <cstdarg>
#include <string>

namespace pc {

// What vprintf would print with these arguments; "" when the format is broken.
std::string vformat(const char* format, va_list args);

}  // namespace pc
