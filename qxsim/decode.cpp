/*
 * Turns a VCD capture into trace lines on standard output. Each wire change goes from the reader
 * to the frame decoder, a finished frame goes into the conversation, and the lines it has settled
 * are printed at once, while the rest of the capture is still being read. At the end the decoder
 * gives up its last frame first, and only then the conversation its remaining lines.
 */
#include "qxsim/decode.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

#include "qxsim/control/report.h"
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
    if (!file) return fail("decode: cannot read " + path + ": " + std::strerror(errno));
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
    if (in.bad()) return fail("decode: reading " + path + ": " + std::strerror(errno));
    if (auto frame = decoder.finish(reader.end())) hear(conversation, *frame);
    print(conversation.take_all());
  } catch (const waveform::VcdError& error) {
    // Flushed first, so that the lines decoded before the bad spot come out ahead of the error
    // message.
    std::fflush(stdout);
    return fail("decode: " + path + ": " + error.what());
  }
  // Standard output may be buffered, so a write that fails can show up as late as this flush.
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace qxsim
