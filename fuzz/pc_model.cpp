// The PC model fed arbitrary bytes from the line: the 8042's translation (or a line that brings
// set 1 already), the BIOS keyboard handler and its buffer, taken as the programs take them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/clock.h"
#include "pc/console.h"
#include "pc/line.h"
#include "pc/machine.h"

namespace {

class FuzzLine final : public pc::Line {
 public:
  FuzzLine(const uint8_t* data, std::size_t size, bool translated)
      : data_(data), size_(size), translated_(translated) {}
  void send(uint8_t) override {}
  void receive(std::vector<uint8_t>& out) override {
    // A few bytes at a time, as they come off the cable.
    for (int n = 0; n < 3 && at_ < size_; ++n) out.push_back(data_[at_++]);
  }
  bool translated() const override { return translated_; }
  bool done() const { return at_ >= size_; }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
  bool translated_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  pc::VirtualClock clock{pc::TimeOfDay{23, 59, 59, 90}};
  FuzzLine line(data + 1, size - 1, (data[0] & 1) != 0);
  pc::CapturedConsole console;
  pc::Machine machine(clock, line, console);
  while (!line.done()) {
    machine.ack_flag_set();
    while (machine.kbhit()) machine.getch();
    machine.read_clock();
  }
  return 0;
}
