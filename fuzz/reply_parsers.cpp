// The library's reply parsers (hex digits of a RAM read, the revision, the EEPROM, the input
// state of INBITS): the first byte picks the command, the rest is what the QX types in answer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "inbits/inbits.h"
#include "qxio/qxio.h"
#include "tests/support/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1 || size > 400) return 0;
  qxbench::Harness::Setup setup;
  setup.qx_present = false;
  qxbench::Harness bench(setup);
  std::string_view reply(reinterpret_cast<const char*>(data + 1), size - 1);
  // The answer comes once the command (and a RAM read's address) is on the line.
  bench.on_sent([&](uint8_t) {
    const auto& sent = bench.sent();
    if (sent.size() == (data[0] % 4 == 0 ? 2u : 1u)) bench.qx_types(reply);
  });
  reset_io_globals();
  switch (data[0] % 4) {
    case 0:
      single_pass_read_ram(16, 50);
      break;
    case 1:
      getQXrevision();
      break;
    case 2:
      getEEPROM();
      break;
    default:
      std::memset(G_value, 0, sizeof G_value);
      G_value[5] = 1;
      G_total = 0;
      get_static();
  }
  return 0;
}
