#include "qxsim/decode.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

#include "qxsim/model/conversation.h"
#include "waveform/decoder.h"

namespace qxsim {

namespace {

void print(const std::vector<TraceLine>& lines) {
  if (lines.empty()) return;
  std::string text = format_trace(lines, true);
  std::fwrite(text.data(), 1, text.size(), stdout);
}

void hear(Conversation& conversation, const waveform::Frame& frame) {
  auto at = std::chrono::duration_cast<Micros>(frame.start);
  if (has(frame.faults, waveform::Fault::cut_short)) {
    int of =
        frame.direction == waveform::kFromDevice ? waveform::kDeviceBits : waveform::kComputerBits;
    conversation.hear_cut(frame.direction, frame.byte, at, frame.bits, of);
  } else {
    conversation.hear(frame.direction, frame.byte, at, frame.faults);
  }
  print(conversation.take_settled());
}

}  // namespace

int decode_capture(const std::string& path, const waveform::WireNames& wires) {
  std::ifstream file;
  if (path != "-") {
    file.open(path, std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "qxsim: decode: cannot read %s: %s\n", path.c_str(),
                   std::strerror(errno));
      return 1;
    }
  }
  std::istream& in = path == "-" ? std::cin : file;
  try {
    waveform::VcdReader reader(in, wires);
    waveform::FrameDecoder decoder;
    Conversation conversation;
    while (auto change = reader.next()) {
      if (auto frame = decoder.change(change->at, change->clk, change->data))
        hear(conversation, *frame);
    }
    if (in.bad()) {
      std::fprintf(stderr, "qxsim: decode: reading %s: %s\n", path.c_str(), std::strerror(errno));
      return 1;
    }
    if (auto frame = decoder.finish(reader.end())) hear(conversation, *frame);
    print(conversation.take_all());
  } catch (const waveform::VcdError& error) {
    std::fflush(stdout);
    std::fprintf(stderr, "qxsim: decode: %s: %s\n", path.c_str(), error.what());
    return 1;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace qxsim
