#include "qxsim/model/device.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "ps2/ps2.h"
#include "qxsim/model/commands.h"
#include "qxsim/model/power_on.h"

namespace qxsim {

namespace {

void check_range(int value, int size, std::string_view what) {
  if (value < 0 || value >= size) {
    throw std::out_of_range(std::string(what) + " " + std::to_string(value) +
                            " is out of range 0 to " + std::to_string(size - 1));
  }
}

void check_options(const Options& options) {
  if (options.model != 40 && options.model != 64) {
    throw std::invalid_argument("model " + std::to_string(options.model) + " is neither 40 nor 64");
  }
  bool printable =
      std::ranges::all_of(options.firmware, [](char c) { return c >= 0x20 && c < 0x7F; });
  if (options.firmware.size() != 4 || !printable) {
    throw std::invalid_argument("firmware \"" + options.firmware +
                                "\" is not four printable characters");
  }
}

}  // namespace

Device::Device(Options options) : options_(std::move(options)), typist_(options_.hex_upper) {
  check_options(options_);
  std::ranges::transform(kStartEeprom, eeprom_.begin(), &InputKey::code);
  power_on();
}

void Device::reset() {
  power_on();
  trace_.event("reset");
  trace_.mark_reset();
}

void Device::power_on() {
  ram_.fill(0);
  com_stat_set_by_.clear();
  for (auto [address, value] : ram_start()) ram_[address] = value;
  inputs_.fill(false);
  command_ = nullptr;
  operands_.clear();
  answer_due_.reset();
  departed_until_.reset();
  keyboard_.reset();
  typist_.clear();
}

bool Device::receive(uint8_t byte, Micros now) {
  if (faults_.on(Fault::hang_up)) {
    // The QX never takes it: its frame goes without the ACK bit.
    trace_.log('>', byte, "not taken: the line hangs up (hang-up fault)", now,
               waveform::Faults{} | waveform::Fault::no_ack);
    line_left();
    return false;
  }
  // On a PC that needs the ACK wait, a byte sent before the answer to the one before has gone out
  // is lost on the line; needs_ack plays such a PC.
  if (options_.needs_ack && answer_due_ && now < *answer_due_) {
    trace_.log('>', byte, "dropped: the byte before is not yet acknowledged", now);
    return true;
  }
  // The PC takes the line by holding its clock: whatever the QX was sending it is cut short.
  if (typist_.sending(now)) ram_[kFreakL] |= kComputerInterrupted;
  if (command_ && now - last_byte_at_ > kOperandTimeout) {
    command_ = nullptr;
    ram_[kFreakH] |= kCommandError;
  }
  if (keyboard_.expire(now) == ps2::kSetLeds) ram_[kFreakL] |= kLedSetError;
  last_byte_at_ = now;

  if (command_) {
    take_operand(byte, now);
    return true;
  }
  if (byte == ps2::kResend) ram_[kFreakH] |= kComputerResend;
  if (keyboard_.expects_operand(now)) {
    pass_to_keyboard(byte, now);
  } else if (byte == ps2::kResend) {
    resend(now);
  } else if (const Command* command = find_command(byte)) {
    start_command(*command, byte, now);
  } else {
    pass_to_keyboard(byte, now);
  }
  return true;
}

// A resend request is for whoever sent the last byte the PC got: the QX itself, or the keyboard
// behind it.
void Device::resend(Micros now) {
  std::optional<OutByte> last = typist_.last_out(now);
  if (!last || last->from_keyboard) {
    pass_to_keyboard(ps2::kResend, now);
    return;
  }
  trace_.log('>', ps2::kResend, "resend request: the QX sends its last byte again", now);
  auto due = typist_.send(now + kQxTurnaround, {{last->byte, "resent: " + last->meaning}}, false);
  if (due)
    answer_due_ = due;
  else
    overflow("resent byte");
}

void Device::start_command(const Command& command, uint8_t byte, Micros now) {
  trace_.log('>', byte, std::string(command.name), now);
  acknowledge(now);
  operands_.clear();
  if (command.operand_count == 0) {
    run(command, now);
  } else {
    command_ = &command;
  }
}

void Device::take_operand(uint8_t byte, Micros now) {
  trace_.log('>', byte, operand_meaning(*command_, operands_.size(), byte), now);
  acknowledge(now);
  operands_.push_back(byte);
  if (static_cast<int>(operands_.size()) == command_->operand_count) {
    run(*std::exchange(command_, nullptr), now);
  }
}

void Device::run(const Command& command, Micros now) {
  std::string note = (this->*command.run)(operands_, now);
  // The command's note goes right after the byte's meaning, before notes of what went wrong.
  if (!note.empty()) trace_.note_command(note);
}

void Device::pass_to_keyboard(uint8_t byte, Micros now) {
  Keyboard::Answer answer = keyboard_.receive(byte, now);
  ram_[kFreakH] |= kSentToKeyboard;
  if (answer.abandoned == ps2::kSetLeds) ram_[kFreakL] |= kLedSetError;
  if (answer.resend_request) ram_[kFreakL] |= kKeyboardResend;
  trace_.log('>', byte, std::move(answer.meaning), now);
  std::erase_if(answer.bytes,
                [this](const OutByte& out) { return out.byte == ps2::kAck && ack_lost(); });
  if (answer.bytes.empty()) return;
  // Its answers are no key codes: they reach the computer whatever COM STAT says.
  auto due = typist_.send(now + kKeyboardTurnaround, std::move(answer.bytes), false);
  if (due)
    answer_due_ = due;
  else
    overflow("keyboard's answer");
}

void Device::acknowledge(Micros now) {
  if (ack_lost()) return;
  auto due = typist_.send(now + kQxTurnaround, {{ps2::kAck, std::string(kQxAck)}}, false);
  if (due)
    answer_due_ = due;
  else
    overflow("ACK");
}

bool Device::ack_lost() {
  if (!faults_.on(Fault::drop_ack) || acks_since_fault_++ % 2 == 0) return false;
  trace_.mark("ACK lost: drop-ack fault");
  trace_.mark_wire(waveform::Fault::no_ack);
  return true;
}

void Device::reply(std::string_view text, Micros now) {
  if (faults_.on(Fault::silent)) return;
  if (!typist_.type(keystrokes(text), now)) overflow("reply");
}

std::vector<Keystroke> Device::keystrokes(std::string_view text, std::string_view note) {
  // Letters that are no hex digit and none of the QX's reply markers (V, X, Z).
  static constexpr std::string_view kGarbled = "ghijklmnopqrstuwy";
  std::vector<Keystroke> keys;
  for (char c : text) {
    Keystroke key{c, std::string(note)};
    // The random numbers are drawn the same way for every character, so that a seed repeats.
    if (faults_.on(Fault::garble) &&
        garble_random_() % 100 < static_cast<unsigned>(faults_.garble().percent)) {
      char garbled = kGarbled[garble_random_() % kGarbled.size()];
      if (options_.hex_upper) garbled = static_cast<char>(garbled - 'a' + 'A');
      key.c = garbled;
      key.garbled = true;
      key.note +=
          std::string(key.note.empty() ? "" : ", ") + "garbled from '" + c + "': garble fault";
    }
    key.shift_release_lost = faults_.on(Fault::stuck_shift);
    keys.push_back(std::move(key));
  }
  return keys;
}

void Device::overflow(std::string_view what) {
  ram_[kFreakH] |= kKeyoutOverflow;
  // What was lost in answer to a byte is noted on that byte's line; lost keys once, when the
  // buffer first fills.
  if (!what.empty()) {
    trace_.mark(std::string(what) + " lost: the QX's buffer towards the computer is full");
  } else if (!overflowing_) {
    trace_.event("keys lost: the QX's buffer towards the computer is full");
  }
  overflowing_ = true;
}

void Device::to_computer(std::span<const uint8_t> codes, Micros now, std::string_view source,
                         bool from_keyboard) {
  uint8_t com_stat = ram_[kComStat];
  if (com_stat & kComoutDisable) return;
  if (com_stat & kHexAll) {
    for (uint8_t code : codes) {
      if (!typist_.type(
              keystrokes(typist_.hex(code), hex_byte(code) + " from " + std::string(source)), now))
        overflow({});
    }
  } else {
    std::vector<OutByte> bytes = describe_key_action(codes, source);
    for (OutByte& out : bytes) out.from_keyboard = from_keyboard;
    if (!typist_.send(now, std::move(bytes), true)) overflow({});
  }
}

void Device::line_left() {
  // A character being typed is finished: its key is not left down.
  std::size_t dropped = typist_.drop_pending();
  bool half_sent = command_ != nullptr;
  command_ = nullptr;
  operands_.clear();
  answer_due_.reset();
  // The end of a character it was typing goes out to nobody, not to whoever comes next.
  departed_until_ = typist_.next_due();
  if (dropped == 0 && !half_sent) return;
  std::string what = std::to_string(dropped) + " bytes for it dropped";
  if (half_sent) what += ", a command it left half sent forgotten";
  trace_.event("the program left the line: " + what);
}

std::optional<Micros> Device::next_due() const { return typist_.next_due(); }

std::vector<uint8_t> Device::take_due(Micros now) {
  if (departed_until_ && *departed_until_ <= now)
    take_due(*std::exchange(departed_until_, std::nullopt));  // to nobody
  std::vector<uint8_t> bytes;
  if (typist_.next_due() && *typist_.next_due() <= now) overflowing_ = false;
  for (OutByte& out : typist_.take_due(now)) {
    bytes.push_back(out.byte);
    waveform::Faults drawn = out.bad_parity ? waveform::Faults{} | waveform::Fault::parity : 0;
    trace_.log('<', out.byte, std::move(out.meaning), out.at, drawn);
  }
  return bytes;
}

bool Device::keyboard_send(std::span<const uint8_t> set2, Micros now) {
  // A disabled keyboard does not scan its keys: what is pressed then is never sent.
  if (!keyboard_.scanning()) {
    trace_.event("a key pressed on the keyboard, which sends none: the computer disabled it (F5)");
    return false;
  }
  auto is_prefix = [](uint8_t b) {
    return b == ps2::kExtendedPrefix || b == ps2::kPausePrefix || b == ps2::kReleasePrefix;
  };
  auto start = set2.begin();
  for (auto it = set2.begin(); it != set2.end(); ++it) {
    if (is_prefix(*it) && it + 1 != set2.end()) continue;
    std::span<const uint8_t> action(start, it + 1);
    keyboard_.sent(action.back());
    to_computer(action, now, "keyboard", true);
    start = it + 1;
  }
  return true;
}

bool Device::type(std::string_view text, Micros now) {
  for (char c : text) {
    if (!keyboard_send(ps2::press_codes(c), now)) return false;
    keyboard_send(ps2::release_codes(c), now);
  }
  return true;
}

void Device::set_input(int n, bool active, Micros now) {
  check_range(n, options_.model, "input");
  if (inputs_[n] == active) return;
  inputs_[n] = active;
  uint8_t code = eeprom_[n] & 0x7F;
  if (code == 0) {
    if (active) ram_[kFreakH] |= kNullKeyInput;
    return;
  }
  std::vector<uint8_t> codes;
  if (eeprom_[n] & 0x80) codes.push_back(ps2::kExtendedPrefix);
  if (!active) codes.push_back(ps2::kReleasePrefix);
  codes.push_back(code);
  to_computer(codes, now, "input " + std::to_string(n), false);
}

uint8_t Device::peek(int address) const {
  check_range(address, kRamSize, "RAM address");
  return ram_[address];
}

void Device::poke(int address, uint8_t value, Micros) {
  check_range(address, kRamSize, "RAM address");
  ram_[address] = value;
  if (address == kComStat) com_stat_set_by_.clear();
}

uint8_t Device::eeprom(int index) const {
  check_range(index, kEepromSize, "EEPROM index");
  return eeprom_[index];
}

void Device::set_eeprom(int index, uint8_t value) {
  check_range(index, kEepromSize, "EEPROM index");
  eeprom_[index] = value;
}

void Device::set_fault(Fault fault, bool on, Garble garble) {
  // Garble switched on again takes its new rate and seed.
  if (faults_.on(fault) == on && !(on && fault == Fault::garble)) return;
  faults_.set(fault, on, garble);
  // What a fault counts or draws starts again with it.
  if (fault == Fault::drop_ack) acks_since_fault_ = 0;
  if (fault == Fault::garble && on) garble_random_.seed(garble.seed);
  trace_.event("fault " +
               (on ? faults_.describe(fault) + " on" : std::string(fault_name(fault)) + " off"));
}

Status Device::status() const {
  Status status{};
  status.model = options_.model;
  status.firmware = options_.firmware;
  status.com_stat = ram_[kComStat];
  status.aux1_high = ram_[kPortA] & kAux1High;
  status.aux2_hi_z = ram_[kPortA] & kAux2HiZ;
  status.leds = keyboard_.leds();
  for (int label = 0; label < options_.model; ++label) {
    if (inputs_[label]) status.active_inputs.push_back(label);
  }
  status.faults = faults_;
  status.keyboard_scanning = keyboard_.scanning();
  status.com_stat_set_by = com_stat_set_by_;
  return status;
}

}  // namespace qxsim
