// CODESHOW on the test bench: key actions pressed on the keyboard behind the QX while the program
// shows them, and what it put on the screen.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace codeshow_test {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

inline constexpr int com_stat = 16;
inline constexpr uint8_t hexall = 0x10;

// Everything before the mode is set: the banner, printed before the switches are read.
extern const std::string banner;

// The first key action comes at this time, the others a second apart: long after the mode is set,
// and far enough apart that no pair is split across two actions.
inline constexpr std::chrono::microseconds first_key = 1s;
inline constexpr std::chrono::microseconds key_spacing = 1s;

// Has the keyboard behind the QX send each action in turn.
void press(qxbench::Harness& bench, const std::vector<Bytes>& actions);

// What the display showed: the output after the banner up to the restore phase.
std::string shown(const qxbench::Harness& bench);

}  // namespace codeshow_test
