// qxsim decode: a logic analyser's capture of a keyboard line read back as the QX's conversation,
// in the trace's lines and words, each after its time.
#pragma once

#include <string>

#include "waveform/vcd_reader.h"

namespace qxsim {

// Reads the VCD at `path` ("-": standard input) and prints its lines on standard output. Returns
// the exit code: 0, or 1 (said on standard error) for a file that cannot be read or is no capture.
int decode_capture(const std::string& path, const waveform::WireNames& wires);

}  // namespace qxsim
