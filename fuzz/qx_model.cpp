// The QX model fed arbitrary bytes from the PC, a byte every so often, with what it answers taken
// as the PC would take it.
#include <cstddef>
#include <cstdint>

#include "qxsim/model/device.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  qxsim::Options options;
  options.model = (data[0] & 1) ? 64 : 40;
  options.hex_upper = (data[0] & 2) != 0;
  options.needs_ack = (data[0] & 4) != 0;
  qxsim::Device device(options);
  qxsim::Micros now{0};
  for (std::size_t i = 1; i < size; ++i) {
    // The low bits of every fourth byte set the gap before the next: back to back, or spaced.
    now += qxsim::Micros{(i % 4 == 0) ? (data[i] & 0x0F) * 250 : 1100};
    device.receive(data[i], now);
    device.take_due(now);
  }
  device.take_due(now + qxsim::Micros{10'000'000});
  return 0;
}
