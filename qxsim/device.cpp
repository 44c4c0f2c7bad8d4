/*
 * Models the QX between a computer and its keyboard, with the time handed in as `now` instead of
 * read from a clock. receive() takes a byte from the computer and feeds a waiting command, starts
 * one, repeats a byte or passes it to the keyboard model; key codes from the keyboard and the
 * inputs go the other way through to_computer(). What is bound for the computer waits in the
 * typist until take_due() collects it. The paths share the RAM, whose cells hold both settings and
 * error flags.
 */
#include "qxsim/device.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "ps2/ps2.h"
#include "qxsim/commands.h"

namespace qxsim {

namespace {

// `size` itself is out of range: with a size of 40, 39 passes and 40 throws.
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
  // Characters from 80 up fail this test whether char is signed or not: as negative numbers they
  // are below 0x20, as positive ones above 0x7E.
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
  // The EEPROM is filled here and not in reset(), so codes changed with set_eeprom() outlast a
  // reset.
  std::ranges::transform(kStartEeprom, eeprom_.begin(), &InputKey::code);
  reset();
}

void Device::reset() {
  ram_.fill(0);
  for (auto [address, value] : ram_start()) ram_[address] = value;
  inputs_.fill(false);
  command_ = nullptr;
  operands_.clear();
  answer_due_.reset();
  keyboard_.reset();
  typist_.clear();
  trace_.clear();
}

void Device::receive(uint8_t byte, Micros now) {
  // On a PC that needs the ACK wait, a byte sent before the answer to the one before has gone out
  // is lost on the line; needs_ack plays such a PC.
  if (options_.needs_ack && answer_due_ && now < *answer_due_) {
    log('>', byte, "dropped: the byte before is not yet acknowledged");
    return;
  }
  // The PC takes the line by holding its clock: whatever the QX was sending it is cut short.
  if (typist_.sending(now)) ram_[kFreakL] |= kComputerInterrupted;
  // The gap is measured from the byte before, so each operand starts the time anew, and a gap of
  // exactly kOperandTimeout is still in time. A later byte finds no waiting command and is treated
  // as a fresh one below.
  if (command_ && now - last_byte_at_ > kOperandTimeout) {
    command_ = nullptr;
    ram_[kFreakH] |= kCommandError;
  }
  if (keyboard_.expire(now) == ps2::kSetLeds) ram_[kFreakL] |= kLedSetError;
  last_byte_at_ = now;

  if (command_) {
    take_operand(byte, now);
    return;
  }
  if (byte == ps2::kResend) ram_[kFreakH] |= kComputerResend;
  // The order matters: a keyboard that waits for an operand comes before the QX's own commands, or
  // an operand equal to a command byte would start that command.
  if (keyboard_.expects_operand(now)) {
    pass_to_keyboard(byte, now);
  } else if (byte == ps2::kResend) {
    resend(now);
  } else if (const Command* command = find_command(byte)) {
    start_command(*command, byte, now);
  } else {
    pass_to_keyboard(byte, now);
  }
}

// A resend request is for whoever sent the last byte the PC got: the QX itself, or the keyboard
// behind it.
void Device::resend(Micros now) {
  std::optional<OutByte> last = typist_.last_out(now);
  // When nothing has gone out yet, the request goes to the keyboard too, which answers from its
  // own record of the last byte.
  if (!last || last->from_keyboard) {
    pass_to_keyboard(ps2::kResend, now);
    return;
  }
  log('>', ps2::kResend, "resend request: the QX sends its last byte again");
  answer_due_ =
      typist_.send(now + kQxTurnaround, {{last->byte, "resent: " + last->meaning}}, false);
}

void Device::start_command(const Command& command, uint8_t byte, Micros now) {
  log('>', byte, std::string(command.name));
  // The ACK is queued before the command runs, so that it is ahead of whatever the command itself
  // sends.
  acknowledge(now);
  operands_.clear();
  if (command.operand_count == 0) {
    run(command, now);
  } else {
    // Only the address is kept until the last operand arrives, so the command must outlive this
    // call.
    command_ = &command;
  }
}

void Device::take_operand(uint8_t byte, Micros now) {
  // The number of operands taken so far is the index of the one now arriving, so the name must be
  // looked up before the push_back below.
  log('>', byte, std::string(command_->operands[operands_.size()]) + " " + std::to_string(byte));
  acknowledge(now);
  operands_.push_back(byte);
  if (static_cast<int>(operands_.size()) == command_->operand_count) {
    // command_ is emptied before the command runs, so the command finds none waiting and the next
    // byte is looked up afresh.
    run(*std::exchange(command_, nullptr), now);
  }
}

void Device::run(const Command& command, Micros now) {
  std::string note = (this->*command.run)(operands_, now);
  // The note is added to the line just logged for the command's last byte, so that line must still
  // be the last in the trace when the command returns.
  if (!note.empty()) trace_.back().meaning += ": " + note;
}

void Device::pass_to_keyboard(uint8_t byte, Micros now) {
  Keyboard::Answer answer = keyboard_.receive(byte, now);
  ram_[kFreakH] |= kSentToKeyboard;
  if (answer.abandoned == ps2::kSetLeds) ram_[kFreakL] |= kLedSetError;
  if (answer.resend_request) ram_[kFreakL] |= kKeyboardResend;
  log('>', byte, std::move(answer.meaning));
  // Its answers are no key codes: they reach the computer whatever COM STAT says.
  answer_due_ = typist_.send(now + kKeyboardTurnaround, std::move(answer.bytes), false);
}

void Device::acknowledge(Micros now) {
  // The time the typist returns is what receive() compares the next byte with when needs_ack is
  // set.
  answer_due_ = typist_.send(now + kQxTurnaround, {{ps2::kAck, "ACK"}}, false);
}

void Device::reply(std::string_view text, Micros now) {
  // Silence holds back typed replies only; ACKs and key codes do not come through here.
  if (silent_) return;
  for (char c : text) typist_.type(c, now);
}

void Device::to_computer(std::span<const uint8_t> codes, Micros now, std::string_view source,
                         bool from_keyboard) {
  uint8_t com_stat = ram_[kComStat];
  // This test comes before the hex one, so a disabled output wins over kHexAll. The codes are
  // dropped, not kept for later.
  if (com_stat & kComoutDisable) return;
  if (com_stat & kHexAll) {
    for (uint8_t code : codes)
      typist_.type_hex(code, now, hex_byte(code) + " from " + std::string(source));
  } else {
    std::vector<OutByte> bytes = describe_key_action(codes, source);
    // The mark stays with the byte so that resend() can tell whether the QX or the keyboard has to
    // repeat it.
    for (OutByte& out : bytes) out.from_keyboard = from_keyboard;
    typist_.send(now, std::move(bytes), true);
  }
}

std::optional<Micros> Device::next_due() const { return typist_.next_due(); }

std::vector<uint8_t> Device::take_due(Micros now) {
  std::vector<uint8_t> bytes;
  for (OutByte& out : typist_.take_due(now)) {
    bytes.push_back(out.byte);
    // Logged when the byte leaves and not when it was queued, so the trace follows the order on
    // the line.
    log('<', out.byte, std::move(out.meaning));
  }
  return bytes;
}

bool Device::keyboard_send(std::span<const uint8_t> set2, Micros now) {
  // A disabled keyboard does not scan its keys: what is pressed then is never sent.
  if (!keyboard_.scanning()) return false;
  auto is_prefix = [](uint8_t b) {
    return b == ps2::kExtendedPrefix || b == ps2::kPausePrefix || b == ps2::kReleasePrefix;
  };
  // Cuts the bytes into key actions, each ending at the first byte that is no prefix: E0 F0 75 1C
  // gives E0 F0 75 and then 1C. A prefix at the very end closes an action by itself, so no byte is
  // held over to the next call.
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
    // The first refused press ends the typing with false; an empty text gives true without asking
    // the keyboard.
    if (!keyboard_send(ps2::press_codes(c), now)) return false;
    keyboard_send(ps2::release_codes(c), now);
  }
  return true;
}

void Device::set_input(int n, bool active, Micros now) {
  // The bound is the model's own number of inputs: input 40 throws on a model 40 and is valid on a
  // model 64.
  check_range(n, options_.model, "input");
  // Only a change of state sends codes, so setting the same state twice does not press the key
  // twice.
  if (inputs_[n] == active) return;
  inputs_[n] = active;
  // The low seven bits are the key code and bit 7 asks for the E0 prefix, which must come before
  // F0. A value of F5 sends E0 75 when the input turns active and E0 F0 75 when it turns inactive.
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
  // This is the live state, not a copy: a new value at kComStat changes what the next
  // to_computer() does.
  ram_[address] = value;
}

uint8_t Device::eeprom(int index) const {
  check_range(index, kEepromSize, "EEPROM index");
  return eeprom_[index];
}

void Device::set_eeprom(int index, uint8_t value) {
  check_range(index, kEepromSize, "EEPROM index");
  eeprom_[index] = value;
}

void Device::set_silent(bool silent) { silent_ = silent; }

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
  status.silent = silent_;
  status.keyboard_scanning = keyboard_.scanning();
  return status;
}

// The span looks straight into trace_, so it is good only until the next byte is logged or the
// device is reset.
std::span<const TraceLine> Device::trace() const { return trace_; }

// A full trace loses a tenth of kTraceLimit in one go, so the remaining lines are not shifted down
// for every new byte.
void Device::log(char direction, uint8_t byte, std::string meaning) {
  // A simulator left running keeps the recent traffic only.
  if (trace_.size() >= kTraceLimit) trace_.erase(trace_.begin(), trace_.begin() + kTraceLimit / 10);
  trace_.push_back({direction, byte, std::move(meaning)});
}

}  // namespace qxsim
