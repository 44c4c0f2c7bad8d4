/*
 * Joins a PC model and a QX model in one process, both running on one virtual clock. BenchLine
 * stands between them: bytes the PC sends go straight into the device, and each read by the PC
 * collects what the device has due and what a test has queued by time. Timed actions run from that
 * same read, so they happen only while the machine polls. Harness owns all the parts and installs
 * its machine globally for its lifetime, so two harnesses must not overlap.
 */
#include "tests/support/harness.h"

#include <algorithm>
#include <string>
#include <vector>

#include "pc/interrupt.h"
#include "pc/line.h"
#include "pc/machine.h"
#include "ps2/ps2.h"
#include "qxio/qxio.h"

namespace qxbench {

namespace {

using pc::Line;
using pc::VirtualClock;

// Pace of what a test has arrive from the line: one byte a millisecond, as on the cable.
constexpr Micros kInjectedByte{1000};

struct Timed {
  Micros when;
  std::function<void()> action;
};

// The line of the bench: the QX model in-process, on the virtual clock.
class BenchLine final : public Line {
 public:
  BenchLine(VirtualClock& clock, qxsim::Device& qx, bool present)
      : clock_(clock), qx_(qx), present_(present) {}

  // A byte is recorded and shown to the script even while the QX stands still or is absent; only
  // its delivery to the device depends on those.
  void send(uint8_t byte) override {
    sent_.push_back(byte);
    if (stalled()) {
      held_.push_back(byte);
    } else if (present_) {
      qx_.receive(byte, clock_.now());
    }
    if (script_) script_(byte);
  }

  void receive(std::vector<uint8_t>& out) override {
    // Actions come first, so that one which starts a stall or injects bytes already affects this
    // read.
    run_due_actions();
    // A stall holds back injected bytes too, not only the device's own.
    if (stalled()) return;
    if (present_) {
      // The held bytes are delivered with the present time, not the time they were sent, and
      // before take_due, so that anything they make due at once can leave in this same read.
      for (uint8_t byte : held_) qx_.receive(byte, clock_.now());
      held_.clear();
      auto due = qx_.take_due(clock_.now());
      out.insert(out.end(), due.begin(), due.end());
    }
    while (!injected_.empty() && injected_.front().first <= clock_.now()) {
      out.push_back(injected_.front().second);
      injected_.erase(injected_.begin());
    }
  }

  bool press(std::span<const uint8_t> set2) override {
    if (!present_) return false;
    qx_.keyboard_send(set2, clock_.now());
    return true;
  }

  void at(Micros when, std::function<void()> action) {
    actions_.push_back(Timed{when, std::move(action)});
    // A stable sort keeps actions set for the same moment in the order they were added.
    std::stable_sort(actions_.begin(), actions_.end(),
                     [](const Timed& a, const Timed& b) { return a.when < b.when; });
  }

  void inject(const std::vector<uint8_t>& bytes) {
    // New bytes queue behind those still waiting, which keeps injected_ in time order, as receive
    // needs when it looks only at the front. With an empty queue at 5000 us, three bytes arrive at
    // 6000, 7000 and 8000; two more injected at once follow at 9000 and 10000.
    Micros when = std::max(clock_.now(), injected_.empty() ? Micros{0} : injected_.back().first);
    for (uint8_t byte : bytes) injected_.emplace_back(when += kInjectedByte, byte);
  }

  void stall(Micros from, Micros until) {
    stall_from_ = from;
    stall_until_ = until;
  }

  void on_sent(std::function<void(uint8_t)> script) { script_ = std::move(script); }
  const std::vector<uint8_t>& sent() const { return sent_; }

 private:
  void run_due_actions() {
    while (!actions_.empty() && actions_.front().when <= clock_.now()) {
      // The action is moved out and erased before it runs, because it may call at(), which grows
      // and sorts this vector. If it adds one that is already due, this loop runs that too.
      auto action = std::move(actions_.front().action);
      actions_.erase(actions_.begin());
      action();
    }
  }

  // `until` itself is outside the stall. With both limits at their initial zero the range is
  // empty, so nothing stalls.
  bool stalled() const { return clock_.now() >= stall_from_ && clock_.now() < stall_until_; }

  VirtualClock& clock_;
  qxsim::Device& qx_;
  bool present_;
  Micros stall_from_{0};
  Micros stall_until_{0};
  std::vector<uint8_t> held_;  // what the PC sent while the QX stood still
  std::vector<Timed> actions_;
  std::vector<std::pair<Micros, uint8_t>> injected_;
  std::function<void(uint8_t)> script_;
  std::vector<uint8_t> sent_;
};

}  // namespace

struct Harness::Impl {
  explicit Impl(const Setup& setup)
      : clock(setup.start),
        qx(setup.qx),
        line(clock, qx, setup.qx_present),
        machine(clock, line, console) {}

  // The order of the members matters: they are built from the top down and destroyed in reverse,
  // and the line and the machine are given references to the members above them.
  VirtualClock clock;
  qxsim::Device qx;
  BenchLine line;
  pc::CapturedConsole console;
  pc::Machine machine;
};

Harness::Harness() : Harness(Setup{}) {}

Harness::Harness(Setup setup) : impl_(std::make_unique<Impl>(setup)) {
  pc::install(&impl_->machine);
  pc::clear_stop_requests();
}

// The body runs before impl_ is destroyed, so the global pointer is withdrawn while the machine
// still exists.
Harness::~Harness() { pc::install(nullptr); }

qxsim::Device& Harness::qx() { return impl_->qx; }
pc::Bios& Harness::bios() { return impl_->machine.bios(); }
void Harness::pump() { impl_->machine.pump(); }
pc::VirtualClock& Harness::clock() { return impl_->clock; }
Micros Harness::now() { return impl_->clock.now(); }

void Harness::at(Micros when, std::function<void()> action) {
  impl_->line.at(when, std::move(action));
}

void Harness::on_sent(std::function<void(uint8_t)> script) {
  impl_->line.on_sent(std::move(script));
}

void Harness::qx_stalls(Micros from, Micros until) { impl_->line.stall(from, until); }

void Harness::qx_types(std::string_view chars) {
  std::vector<uint8_t> bytes;
  for (char c : chars) {
    auto press = ps2::press_codes(c);
    auto release = ps2::release_codes(c);
    bytes.insert(bytes.end(), press.begin(), press.end());
    bytes.insert(bytes.end(), release.begin(), release.end());
  }
  // The keys go in as raw line bytes, past the device model, one a millisecond, each key's press
  // before its release.
  impl_->line.inject(bytes);
}

void Harness::line_sends(std::vector<uint8_t> set2) { impl_->line.inject(set2); }

void Harness::user_types(std::string_view text) {
  for (char c : text) {
    impl_->machine.press_user_key(ps2::press_codes(c));
    impl_->machine.press_user_key(ps2::release_codes(c));
  }
}

const std::vector<uint8_t>& Harness::sent() const { return impl_->line.sent(); }

const std::string& Harness::output() const { return impl_->console.transcript(); }

std::string Harness::screen_row(int row) const { return impl_->console.row(row); }

int Harness::run(int (*program)(int, char**), std::span<const std::string> args) {
  reset_io_globals();
  // Programs take a writable char**, so they get copies. argv points into these strings, so
  // `words` must stay unchanged until the program returns.
  std::vector<std::string> words(args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  // C promises that argv[argc] is null. The count passed below comes from `words`, so this entry
  // is not counted.
  argv.push_back(nullptr);
  return program(static_cast<int>(words.size()), argv.data());
}

int Harness::run(int (*program)(int, char**), std::initializer_list<std::string_view> args) {
  std::vector<std::string> words(args.begin(), args.end());
  return run(program, words);
}

}  // namespace qxbench
