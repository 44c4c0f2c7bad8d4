#include "qxsim/model/conversation.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "ps2/ps2.h"
#include "qxsim/model/registers.h"

namespace qxsim {

namespace {

// An answer later than this after it was due is taken as lost: a later byte is no answer to it.
constexpr Micros kAnswerSlack{100000};
// The QX types a reply as soon as the line lets it, a character every few milliseconds: one of
// which nothing more has come for this long is given up (the QX was silent, or lost it), and a key
// after it is the keyboard's.
constexpr Micros kReplyGap{250000};
// Lines held back for a note still to come are let go at this many, in bounded memory.
constexpr std::size_t kMaxHeld = 10000;

bool is_prefix(uint8_t byte) {
  return byte == ps2::kExtendedPrefix || byte == ps2::kPausePrefix || byte == ps2::kReleasePrefix;
}

// The byte two typed hex digits stand for; nothing when they are no hex digits (garbled).
std::optional<uint8_t> hex_pair(std::string_view digits) {
  unsigned value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  if (digits.size() != 2 || error != std::errc() || end != digits.data() + 2) return std::nullopt;
  return static_cast<uint8_t>(value);
}

void add_note(std::string& meaning, std::string_view note) {
  meaning += std::string(meaning.empty() ? "" : " ") + "(" + std::string(note) + ")";
}

}  // namespace

std::size_t Conversation::add(char direction, uint8_t byte, std::string meaning, Micros at,
                              waveform::Faults faults) {
  lines_.push_back({direction, byte, std::move(meaning), at, faults});
  return first_ + lines_.size() - 1;
}

void Conversation::hear(char direction, uint8_t byte, Micros at, waveform::Faults faults) {
  while (!replies_.empty() && at - replies_.front().last > kReplyGap) replies_.pop_front();
  if (direction == waveform::kFromComputer) {
    from_computer(byte, at, faults);
  } else {
    from_device(byte, at, faults);
  }
}

void Conversation::hear_cut(char direction, uint8_t byte, Micros at, int bits, int of) {
  add(direction, byte, std::to_string(bits) + " of " + std::to_string(of) + " bits", at,
      waveform::Faults{} | waveform::Fault::cut_short);
}

// As the QX takes a byte: the operand of a command, its own command, or one for the keyboard.
void Conversation::from_computer(uint8_t byte, Micros at, waveform::Faults faults) {
  if (command_ && at - last_from_computer_ > kOperandTimeout) command_ = nullptr;
  last_from_computer_ = at;
  if (command_) {
    add('>', byte, operand_meaning(*command_, operands_.size(), byte), at, faults);
    expect({ps2::kAck, std::string(kQxAck)}, at + kQxAckDue);
    operands_.push_back(byte);
    if (static_cast<int>(operands_.size()) == command_->operand_count)
      run(*std::exchange(command_, nullptr), at);
    return;
  }
  if (keyboard_.expects_operand(at)) {
    to_keyboard(byte, at, faults);
  } else if (byte == ps2::kResend && last_out_ && !last_out_->from_keyboard) {
    add('>', byte, "resend request: the QX sends its last byte again", at, faults);
    expect({last_out_->byte, "resent: " + last_out_->meaning}, at + kQxAckDue);
  } else if (const Command* command = Device::find_command(byte)) {
    add('>', byte, std::string(command->name), at, faults);
    expect({ps2::kAck, std::string(kQxAck)}, at + kQxAckDue);
    operands_.clear();
    if (command->operand_count == 0)
      run(*command, at);
    else
      command_ = command;
  } else {
    to_keyboard(byte, at, faults);
  }
}

void Conversation::to_keyboard(uint8_t byte, Micros at, waveform::Faults faults) {
  Keyboard::Answer answer = keyboard_.receive(byte, at);
  add('>', byte, std::move(answer.meaning), at, faults);
  for (OutByte& out : answer.bytes) expect(std::move(out), at + kKeyboardAckDue);
}

void Conversation::run(const Command& command, Micros at) {
  std::string& meaning = lines_.back().meaning;
  if (command.operand_count == 3) {
    int address = operands_[0] + (command.byte == 0xA3 ? 256 : 0);
    uint8_t value = from_nibbles(operands_[1], operands_[2]);
    meaning += ": " + ram_written(address, value);
    if (address == kComStat) com_stat_ = value;
  }
  if (!command.reply.empty()) {
    replies_.push_back(
        {&command, first_ + lines_.size() - 1, operands_.empty() ? 0 : operands_[0], {}, at});
  }
}

// An answer the PC was waiting for, or else a byte of a key action: from the keyboard as it is,
// or typed by the QX (a reply, or in ASCII output mode the key codes as hex digits).
void Conversation::from_device(uint8_t byte, Micros at, waveform::Faults faults) {
  auto answer = std::ranges::find_if(expected_, [&](const Expected& e) {
    return e.out.byte == byte && at <= e.by + kAnswerSlack;
  });
  if (answer != expected_.end()) {
    add('<', byte, answer->out.meaning, at, faults);
    last_out_ = answer->out;
    expected_.erase(expected_.begin(), answer + 1);
    return;
  }
  std::erase_if(expected_, [&](const Expected& e) { return at > e.by + kAnswerSlack; });
  std::size_t number = add('<', byte, {}, at, faults);
  if (action_.empty()) action_line_ = number;
  action_at_ = at;
  action_.push_back(byte);
  if (!is_prefix(byte)) key_action();
}

void Conversation::key_action() {
  uint8_t code = action_.back();
  bool extended = std::ranges::count(action_, ps2::kExtendedPrefix) > 0;
  bool make = std::ranges::count(action_, ps2::kReleasePrefix) == 0;
  const ps2::Key* key = ps2::key_by_set2(code, extended);
  bool shift = key && key->role == ps2::Role::left_shift;
  // Something pressed after the last character of a reply or code is something new.
  if (closing_ && make) end_closing();
  std::vector<OutByte> described;
  if (!closing_ && replies_.empty() && !(com_stat_ & kHexAll)) {
    described = describe_key_action(action_, "keyboard");
  } else {
    char c = key ? (shift_ ? key->shifted : key->plain) : '?';
    if (shift) shift_ = make;
    bool character = make && !shift;
    if (closing_) {
    } else if (!replies_.empty()) {
      if (character) typed(c, action_at_);
    } else if (character) {
      code_digits(c);
    } else if (!code_line_) {
      code_line_ = action_line_;  // a Shift before the code's first digit
    }
    described = describe_typed(action_, c, closing_ ? closing_note_ : std::string());
    // The last character is done with once its key, and then its Shift if it went down, are up.
    if (closing_ && !make && (shift || !shift_)) end_closing();
    if (!make && !shift) shift_ = false;
  }
  for (std::size_t i = 0; i < described.size(); ++i)
    line(action_line_ + i).meaning = std::move(described[i].meaning);
  action_.clear();
}

// In ASCII output mode a key code is typed as two hex digits: each byte of both characters
// carries the code.
void Conversation::code_digits(char c) {
  if (!code_line_) code_line_ = action_line_;
  code_digits_ += c;
  if (code_digits_.size() < 2) return;
  closing_ = true;
  closing_note_.clear();
  if (auto code = hex_pair(code_digits_)) {
    closing_note_ = hex_byte(*code) + " from keyboard";
    for (std::size_t n = *code_line_; n < action_line_; ++n)
      add_note(line(n).meaning, closing_note_);
  }
  code_line_.reset();
  code_digits_.clear();
}

void Conversation::typed(char c, Micros at) {
  Reply& reply = replies_.front();
  reply.text += c;
  reply.last = at;
  if (!reply_complete(*reply.command, reply.text)) return;
  if (reply.command->reply == "##") {
    if (auto value = hex_pair(reply.text))
      line(reply.line).meaning += ": " + ram_holds(reply.address, *value);
  }
  replies_.pop_front();
  closing_ = true;
  closing_note_.clear();
}

void Conversation::end_closing() {
  closing_ = false;
  closing_note_.clear();
}

std::vector<TraceLine> Conversation::take(bool all) {
  std::size_t held = first_ + lines_.size();
  if (!all && lines_.size() < kMaxHeld) {
    if (!action_.empty()) held = std::min(held, action_line_);
    if (code_line_) held = std::min(held, *code_line_);
    for (const Reply& reply : replies_)
      if (reply.command->reply == "##") held = std::min(held, reply.line);
  }
  std::vector<TraceLine> settled;
  while (first_ < held && !lines_.empty()) {
    TraceLine& next = lines_.front();
    if (next.drawn) add_note(next.meaning, waveform::describe(next.drawn));
    settled.push_back(std::move(next));
    lines_.pop_front();
    ++first_;
  }
  return settled;
}

}  // namespace qxsim
