// The test bench: the same PC model on a virtual clock, with the QX simulator's model in-process on
// the line. Time limits, retries, pauses and midnight run exactly and instantly.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pc/clock.h"
#include "qxsim/model/device.h"

namespace pc {
class Bios;
}

namespace qxbench {

using pc::Micros;
using pc::TimeOfDay;

class Harness {
 public:
  struct Setup {
    qxsim::Options qx{};
    bool qx_present = true;  // false: nothing on the line
    TimeOfDay start{12, 0, 0, 0};
  };

  Harness();
  explicit Harness(Setup setup);
  ~Harness();  // uninstalls the machine
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  qxsim::Device& qx();
  // The machine's BIOS data area and keyboard buffer.
  pc::Bios& bios();
  // One poll of the machine, as a program's: it takes in what the line and the user's keys brought.
  void pump();
  pc::VirtualClock& clock();
  Micros now();

  // Runs `action` once the virtual clock reaches `when` (checked whenever the machine polls).
  void at(Micros when, std::function<void()> action);
  // Called for every byte the PC puts on the line, after the QX has taken it: lets a test answer
  // in place of a silent QX.
  void on_sent(std::function<void(uint8_t byte)> script);
  // The QX stands still from `from` until `until`, as a simulator stopped with SIGSTOP does: it
  // takes nothing off the line and sends nothing. Then it takes every byte sent meanwhile, at
  // once, and sends at once what fell due.
  void qx_stalls(Micros from, Micros until);
  // The QX types `chars` to the PC from now on, as it types its replies (ignores silence).
  void qx_types(std::string_view chars);
  // Bytes that arrive from the line as they are, from now on (set 2, translated by the 8042).
  void line_sends(std::vector<uint8_t> set2);
  // The user types `text` on the keyboard behind the QX.
  void user_types(std::string_view text);

  // Every byte the PC put on the line, in order (whether or not a QX is there to take it).
  const std::vector<uint8_t>& sent() const;

  // Everything written to the console, and the screen as it stands.
  const std::string& output() const;
  std::string screen_row(int row) const;

  // Runs a program's entry function with this command line (the program's name comes first), from
  // the library's initial globals.
  int run(int (*program)(int, char**), std::span<const std::string> args);
  int run(int (*program)(int, char**), std::initializer_list<std::string_view> args);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qxbench
