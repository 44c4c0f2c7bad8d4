#include "pc/machine.h"

#include <algorithm>

#include "pc/interrupt.h"
#include "pc/platform.h"
#include "pc/user_keys.h"

namespace pc {

namespace {
Machine* installed = nullptr;
}

void install(Machine* machine) { installed = machine; }

Machine& machine() { return *installed; }

Machine::Machine(Clock& clock, Line& line, Console& console, UserKeys* user_keys)
    : clock_(clock), line_(line), console_(console), user_keys_(user_keys) {}

uint8_t Machine::read_kbc_status() {
  Micros left = input_full_until_ - clock_.now();
  pump(std::clamp(left, Micros{0}, kPollBound));
  return clock_.now() < input_full_until_ ? kbc_input_full : 0;
}

void Machine::write_kbc_data(uint8_t byte) {
  line_.send(byte);
  input_full_until_ = clock_.now() + kByteOut;
  activity();
}

Micros Machine::until_change() {
  const Micros full = input_full_until_ - clock_.now();
  const Micros tick = clock_.until_next_hundredth();
  return full > Micros{0} ? std::min(tick, full) : tick;
}

bool Machine::ack_flag_set() {
  pump((bios_.flags() & Bios::kAckReceived) ? Micros{0} : until_change());
  return (bios_.flags() & Bios::kAckReceived) != 0;
}

bool Machine::kbhit() {
  pump(bios_.has_key() ? Micros{0} : until_change());
  return bios_.has_key();
}

int Machine::getch() {
  bool told = false;
  while (!bios_.has_key()) {
    // Nothing on the line and the user's input has ended: say so once, rather than seem to hang.
    if (!told && line_.fd() < 0 && user_keys_ != nullptr && user_keys_->fd() < 0) {
      notice(
          "waiting for a key, but none can come: nothing is on the line and standard input has "
          "ended (Ctrl-C ends the program)");
      told = true;
    }
    // Nothing but a key, a byte on the line or a stop can change what it waits for.
    pump(Clock::kForever);
  }
  activity();
  return *bios_.take_char();
}

// The clock is read in every timed loop: its poll ends at the next hundredth at the latest, so a
// pause ends on its tick. A new hundredth counts as something happening, since a pause that ends
// there starts the program's next exchange.
TimeOfDay Machine::read_clock() {
  pump(until_change());
  TimeOfDay now = clock_.time_of_day();
  if (now.hundredths != last_hundredth_) {
    last_hundredth_ = now.hundredths;
    activity();
    // What the line brought while the program was not running came before this moment, and on the
    // PC the keyboard's interrupt would have put it in the buffer as it came: a program the system
    // held up past a time limit finds there the reply that came within it.
    take_in(Micros{0});
  }
  return now;
}

void Machine::press_user_key(std::span<const uint8_t> set2) {
  if (line_.press(set2)) return;
  // No keyboard behind the line: the key goes straight to the BIOS, as a keyboard on the port would
  // deliver it.
  for (uint8_t byte : set2)
    if (auto code = direct_translator_.feed(byte)) bios_.on_byte(*code);
}

void Machine::pump(Micros bound) {
  // A program that has just seen something happen polls a few times on its way to its next wait:
  // those polls cost nothing. From then on each poll waits, up to the bound, for the line or the
  // user's keys, and ends as soon as one of them brings something.
  if (bound <= Micros{0} || ++idle_polls_ <= kFreePolls) return;
  take_in(bound);
}

void Machine::take_in(Micros bound) {
  int fds[3];
  std::size_t watched = 0;
  if (line_.fd() >= 0) fds[watched++] = line_.fd();
  if (user_keys_ != nullptr && user_keys_->fd() >= 0) fds[watched++] = user_keys_->fd();
  // A bounded wait finds a stop request when it ends; one without a deadline must be woken for it.
  int stops = bound == Clock::kForever ? stop_wakeup_fd() : -1;
  if (stops >= 0) fds[watched++] = stops;
  bool readable = clock_.wait(std::span<const int>(fds, watched), bound);
  if (stops >= 0) take_stop_wakeups();
  check_interrupt();
  if (!readable) return;

  arrived_.clear();
  line_.receive(arrived_);
  for (uint8_t byte : arrived_) from_line(byte);
  if (!arrived_.empty()) activity();

  if (user_keys_ != nullptr && user_keys_->fd() >= 0) {
    for (const auto& action : user_keys_->take()) {
      press_user_key(action);
      activity();
    }
  }
}

void Machine::from_line(uint8_t byte) {
  if (line_.translated()) {
    bios_.on_byte(byte);
  } else if (auto code = translator_.feed(byte)) {
    bios_.on_byte(*code);
  }
}

}  // namespace pc
