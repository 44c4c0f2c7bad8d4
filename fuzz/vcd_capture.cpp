// A logic analyser's capture of the keyboard line, as `qxsim decode` reads it: the VCD reader and
// the frame decoder behind it, on any bytes. A file that is no VCD is refused, never more.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "waveform/decoder.h"
#include "waveform/vcd_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size > 100000) return 0;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  try {
    waveform::VcdReader reader(in);
    waveform::FrameDecoder decoder;
    while (auto change = reader.next()) decoder.change(change->at, change->clk, change->data);
    decoder.finish(reader.end());
  } catch (const waveform::VcdError&) {
  }
  return 0;
}
