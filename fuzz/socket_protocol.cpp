// The simulator's end of its socket: a client's first line, then, on a held line, its frames, as
// the server takes them, against the QX model.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "qxsim/control/execute.h"
#include "qxsim/control/table.h"
#include "qxsim/model/device.h"
#include "wire/contract.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string in(reinterpret_cast<const char*>(data), size);
  auto end = in.find('\n');
  if (end == std::string::npos) return 0;
  auto request = wire::parse_request(std::string_view(in).substr(0, end));
  in.erase(0, end + 1);
  if (!request) return 0;

  qxsim::Device device;
  qxsim::Micros now{0};
  if (!request->line && !request->watch) {
    auto parsed = qxsim::control::parse(request->command, request->args);
    if (auto* command = std::get_if<qxsim::control::Command>(&parsed)) {
      if (auto* trace = std::get_if<qxsim::control::ShowTrace>(command))
        device.trace().start(trace->since_reset, trace->last);
      else
        qxsim::control::execute(device, *command, now);
    }
    return 0;
  }
  wire::take_frames(in, [&](char kind, std::span<const uint8_t> bytes) {
    now += qxsim::Micros{700};
    if (kind == wire::kFramePc) {
      for (uint8_t byte : bytes) device.receive(byte, now);
    } else {
      device.keyboard_send(bytes, now);
    }
    device.take_due(now);
  });
  return 0;
}
