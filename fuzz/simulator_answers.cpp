// What the programs and qxsim's commands read from a simulator: its answer line, and the views a
// watcher (qxsim panel) is sent.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "qxsim/control/view.h"
#include "wire/contract.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  wire::parse_answer(line);
  qxsim::parse_view(line);
  return 0;
}
