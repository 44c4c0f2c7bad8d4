// The PC test bench with the library's globals at their start values, recording every byte the PC
// puts on the line, and able to answer RAM reads in place of the QX.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "qxio/qxio.h"
#include "tests/support/harness.h"

namespace qxio_test {

using namespace std::chrono_literals;
using pc::Micros;

inline qxbench::Harness::Setup starting_at(pc::TimeOfDay start) {
  qxbench::Harness::Setup setup;
  setup.start = start;
  return setup;
}

inline qxbench::Harness::Setup nothing_on_the_line() {
  qxbench::Harness::Setup setup;
  setup.qx_present = false;
  return setup;
}

class Bench : public ::testing::Test {
 protected:
  explicit Bench(qxbench::Harness::Setup setup = {}) : bench(setup) {
    reset_io_globals();
    bench.on_sent([this](uint8_t) {
      const auto& sent = bench.sent();
      bool read_address = sent.size() >= 2 && sent[sent.size() - 2] == 0xAC;
      if (read_address && next_reply < replies.size()) bench.qx_types(replies[next_reply++]);
    });
  }

  // The QX keeps acknowledging but types nothing itself: the n-th RAM read is answered with the
  // n-th of `answers`, typed once its address has gone out; later reads get nothing.
  void answer_reads(std::vector<std::string> answers) {
    bench.qx().set_silent(true);
    replies = std::move(answers);
    next_reply = 0;
  }

  // Takes what has arrived in the keyboard buffer within `limit`.
  std::string keys_within(Micros limit) {
    std::string keys;
    Micros end = bench.now() + limit;
    while (bench.now() < end)
      if (kbhit()) keys += static_cast<char>(getch());
    return keys;
  }

  qxbench::Harness bench;
  std::vector<std::string> replies;
  std::size_t next_reply = 0;
};

}  // namespace qxio_test
