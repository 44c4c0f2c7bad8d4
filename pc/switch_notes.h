// Notes for a command line that a DOS habit gets wrong. The link library reads a switch by its
// first letters only and passes over what it does not know, in silence, as the device's programs
// always have; these notes, on standard error, say what was read, and change nothing of the run.
#pragma once

#include <string>
#include <vector>

#include "pc/about.h"

namespace pc {

// One line each, without the program's name: an unknown switch, a switch run together with more,
// an ACK digit given apart from -a, an argument that begins with '-' but is taken as a number,
// and under -v the file on this machine that the program's DOS file names.
std::vector<std::string> switch_notes(int argc, char* argv[], const About& about);

}  // namespace pc
