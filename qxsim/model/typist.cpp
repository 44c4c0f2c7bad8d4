/*
 * Queues bytes for the computer as bursts with due times and hands them over as those times pass.
 * Replies enter through send and characters through type, which makes a press and a release burst
 * of each; both go through queue, which works out the due time from line_free_. take_due removes
 * bursts from the front, drop_pending from the back. pending_ counts the bytes still queued and is
 * checked against kOutputLimit, so code that adds or removes bursts has to keep it in step.
 */
#include "qxsim/model/typist.h"

#include <algorithm>

#include "ps2/ps2.h"
#include "qxsim/model/trace.h"

namespace qxsim {

namespace {

std::string with_note(std::string meaning, std::string_view note) {
  if (!note.empty()) meaning += " (" + std::string(note) + ")";
  return meaning;
}

}  // namespace

// Bursts are laid end to end: with the line free at 10 ms and ready at 8 ms, a key action of three
// bytes starts at 10 ms plus kKeyGap and is due three kByteTime later. That due time becomes
// line_free_, so due times do not run backwards along the queue, and the methods that walk it can
// stop at the first burst that is too late.
void Typist::queue(Micros ready, std::vector<OutByte> bytes, bool key_action, bool presses) {
  Micros start = ready;
  if (line_free_) start = std::max(start, *line_free_ + (key_action ? kKeyGap : Micros{0}));
  Micros due = start + static_cast<long>(bytes.size()) * kByteTime;
  line_free_ = due;
  pending_ += bytes.size();
  bursts_.push_back({due, std::move(bytes), presses});
}

std::optional<Micros> Typist::send(Micros ready, std::vector<OutByte> bytes, bool key_action) {
  if (pending_ + bytes.size() > kOutputLimit) return std::nullopt;
  queue(ready, std::move(bytes), key_action);
  return line_free_;
}

bool Typist::type(std::span<const Keystroke> keys, Micros ready) {
  // The bursts are collected here first because the size of the whole text must be known before
  // one is queued; otherwise a text that does not fit would be half typed.
  std::vector<std::vector<OutByte>> actions;
  std::size_t size = 0;
  for (const Keystroke& key : keys) {
    auto press = ps2::press_codes(key.c);
    if (press.empty()) continue;
    auto release = ps2::release_codes(key.c);
    std::string release_note = key.note;
    // The Shift release is the last two bytes, F0 12.
    if (key.shift_release_lost && ps2::stroke_for_char(key.c)->shift) {
      release.resize(release.size() - 2);
      release_note +=
          std::string(release_note.empty() ? "" : ", ") + "Shift release lost: stuck-shift fault";
    }
    actions.push_back(describe_typed(press, key.c, key.note, key.garbled));
    actions.push_back(describe_typed(release, key.c, release_note, key.garbled));
    size += press.size() + release.size();
  }
  if (pending_ + size > kOutputLimit) return false;
  // Presses and releases alternate.
  for (std::size_t i = 0; i < actions.size(); ++i)
    queue(ready, std::move(actions[i]), true, i % 2 == 0);
  return true;
}

std::string Typist::hex(uint8_t byte) const {
  static constexpr std::string_view kLower = "0123456789abcdef";
  static constexpr std::string_view kUpper = "0123456789ABCDEF";
  std::string_view digits = hex_upper_ ? kUpper : kLower;
  return {digits[byte >> 4], digits[byte & 0x0F]};
}

std::optional<Micros> Typist::next_due() const {
  if (bursts_.empty()) return std::nullopt;
  return bursts_.front().due;
}

std::vector<OutByte> Typist::take_due(Micros now) {
  std::vector<OutByte> out;
  while (!bursts_.empty() && bursts_.front().due <= now) {
    auto& bytes = bursts_.front().bytes;
    // A burst's bytes follow each other on the line up to its due time.
    Micros at = bursts_.front().due - static_cast<long>(bytes.size()) * kByteTime;
    // Two bytes due at time T get T less two kByteTime and T less one. Inside this loop `out` is
    // the byte, not the vector that is returned.
    for (OutByte& out : bytes) {
      out.at = at;
      at += kByteTime;
    }
    // Copied before the move below, which leaves the meaning of the moved byte unspecified.
    if (!bytes.empty()) last_taken_ = bytes.back();
    key_down_ = bursts_.front().presses;
    pending_ -= bytes.size();
    std::move(bytes.begin(), bytes.end(), std::back_inserter(out));
    bursts_.pop_front();
  }
  return out;
}

std::optional<OutByte> Typist::last_out(Micros now) const {
  std::optional<OutByte> last = last_taken_;
  for (const Burst& burst : bursts_) {
    if (burst.due > now) break;
    if (!burst.bytes.empty()) last = burst.bytes.back();
  }
  return last;
}

// A burst is on the line from its start up to, but not including, its due time, so the answer is
// false in the gap between two key actions.
bool Typist::sending(Micros now) const {
  for (const Burst& burst : bursts_) {
    Micros start = burst.due - static_cast<long>(burst.bytes.size()) * kByteTime;
    if (start > now) break;
    if (now < burst.due) return true;
  }
  return false;
}

std::size_t Typist::drop_pending() {
  // type queues a release right behind its press, so once the press is taken the release is at the
  // front. Dropping it would leave the computer with a key held down.
  std::size_t keep = key_down_ && !bursts_.empty() ? 1 : 0;
  std::size_t dropped = 0;
  while (bursts_.size() > keep) {
    dropped += bursts_.back().bytes.size();
    bursts_.pop_back();
  }
  pending_ -= dropped;
  if (bursts_.empty()) {
    // With nothing left in the queue, the next burst may start as soon as it is ready.
    line_free_.reset();
  } else {
    line_free_ = bursts_.back().due;
  }
  return dropped;
}

// Unlike drop_pending, this keeps no release and also forgets the last byte taken, so last_out has
// nothing to give until another burst is due.
void Typist::clear() {
  bursts_.clear();
  key_down_ = false;
  pending_ = 0;
  line_free_.reset();
  last_taken_.reset();
}

// A release prefix counts for just the next code. F0 1C F0 12 for 'A' becomes "break prefix",
// "break 'A'", "break prefix", "break Shift", and with `garbled` the 1C alone gets bad parity.
std::vector<OutByte> describe_typed(std::span<const uint8_t> codes, char c, std::string_view note,
                                    bool garbled) {
  std::vector<OutByte> out;
  bool release = false;
  for (uint8_t code : codes) {
    std::string meaning;
    bool own_code = false;  // the character's key, not its prefix or Shift
    if (code == ps2::kReleasePrefix) {
      meaning = "break prefix";
      release = true;
    } else {
      const ps2::Key* key = ps2::key_by_set2(code, false);
      bool shift = key && key->role == ps2::Role::left_shift;
      own_code = !shift;
      meaning = std::string(release ? "break " : "make ") +
                (shift ? std::string("Shift") : std::string{'\'', c, '\''});
      release = false;
    }
    // A garbled character's own code went wrong on the line; its prefix and Shift went as they
    // were.
    out.push_back({code, with_note(std::move(meaning), note), false, garbled && own_code});
  }
  return out;
}

// The extended and release flags last until the next key code: E0 F0 75 is looked up as an
// extended key and told as its break. The pause prefix sets no flag, so the codes after it are
// told as plain keys.
std::vector<OutByte> describe_key_action(std::span<const uint8_t> codes, std::string_view source) {
  std::vector<OutByte> out;
  bool extended = false;
  bool release = false;
  for (uint8_t code : codes) {
    std::string meaning;
    if (code == ps2::kExtendedPrefix) {
      meaning = "extended prefix";
      extended = true;
    } else if (code == ps2::kPausePrefix) {
      meaning = "pause prefix";
    } else if (code == ps2::kReleasePrefix) {
      meaning = "break prefix";
      release = true;
    } else {
      const ps2::Key* key = ps2::key_by_set2(code, extended);
      meaning =
          "key " + (key ? std::string(key->name) : hex_byte(code)) + (release ? " break" : " make");
      extended = release = false;
    }
    out.push_back({code, meaning + " (" + std::string(source) + ")"});
  }
  return out;
}

}  // namespace qxsim
