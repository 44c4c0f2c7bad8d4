/*
 * Splits a VCD stream into words separated by white space and turns them into level changes of two
 * chosen signals. The constructor reads the header, which settles the signals' ids and the time
 * scale; next() then carries on from the same place in the stream, so a reader makes one pass
 * forward. Each call of token() overwrites token_, so whatever must outlast the next word is
 * copied first. Errors leave through fail(), which adds the line reached so far.
 */
#include "waveform/vcd_reader.h"

#include <algorithm>
#include <limits>

namespace waveform {

namespace {

// Nothing in a VCD the suite reads needs a longer word; a longer one is no VCD.
constexpr std::size_t kMaxToken = 4096;

// Femtoseconds keep each unit a whole number, and the largest timescale, 100 s or 10^17 fs, still
// fits in 64 bits.
struct Unit {
  std::string_view name;
  int64_t femtoseconds;
};
constexpr std::array<Unit, 6> kUnits{{{"s", 1'000'000'000'000'000},
                                      {"ms", 1'000'000'000'000},
                                      {"us", 1'000'000'000},
                                      {"ns", 1'000'000},
                                      {"ps", 1'000},
                                      {"fs", 1}}};

// Value changes refer to a signal by its id; the name is what a user chooses it by.
struct Signal {
  std::string id;
  std::string name;
};

}  // namespace

VcdReader::VcdReader(std::istream& in, const WireNames& names) : in_(in) { header(names); }

void VcdReader::fail(const std::string& what) const {
  throw VcdError("line " + std::to_string(line_) + ": " + what);
}

bool VcdReader::token() {
  token_.clear();
  while (true) {
    // A refill leaves token_ alone, so a word that straddles two buffers comes out in one piece.
    if (pos_ == size_) {
      in_.read(buffer_.data(), buffer_.size());
      size_ = static_cast<std::size_t>(in_.gcount());
      pos_ = 0;
      // A last word with no white space behind it still counts; the call after it returns false.
      if (size_ == 0) return !token_.empty();
    }
    char c = buffer_[pos_++];
    bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    if (space) {
      if (c == '\n') ++line_;
      if (!token_.empty()) return true;
      continue;
    }
    if (token_.size() == kMaxToken) fail("a word longer than " + std::to_string(kMaxToken));
    token_ += c;
  }
}

void VcdReader::skip_to_end() {
  std::string section = token_;
  while (token()) {
    if (token_ == "$end") return;
  }
  fail(section + " has no $end");
}

void VcdReader::timescale() {
  std::string text;
  while (true) {
    if (!token()) fail("$timescale has no $end");
    if (token_ == "$end") break;
    // The words are joined, so "1 us" and "1us" both become "1us".
    text += token_;
    if (text.size() > 16) fail("a $timescale that is no number and unit");
  }
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  std::string number = text.substr(0, digits);
  std::string unit = text.substr(digits);
  auto found = std::ranges::find(kUnits, unit, &Unit::name);
  if ((number != "1" && number != "10" && number != "100") || found == kUnits.end())
    fail("$timescale \"" + text + "\": not 1, 10 or 100 of s, ms, us, ns, ps or fs");
  // 10 us is 10^10 fs, so scale_num_ becomes 10000; 100 ps is 10^5 fs, so scale_den_ becomes 10.
  // All values are powers of ten, so the divisions are exact, and one of the two scales stays 1.
  int64_t fs = std::stoll(number) * found->femtoseconds;
  constexpr int64_t kNanosecond = 1'000'000;
  if (fs >= kNanosecond) {
    scale_num_ = fs / kNanosecond;
  } else {
    scale_den_ = kNanosecond / fs;
  }
}

void VcdReader::header(const WireNames& names) {
  std::vector<Signal> one_bit;
  bool ended = false;
  while (!ended && token()) {
    if (token_ == "$enddefinitions") {
      skip_to_end();
      ended = true;
    } else if (token_ == "$timescale") {
      timescale();
    } else if (token_ == "$var") {
      std::array<std::string, 4> fields;  // type, size, id, name
      for (auto& field : fields) {
        if (!token() || token_ == "$end") fail("a $var with fewer than four fields");
        field = token_;
      }
      skip_to_end();  // past a bit select such as [0]
      // The cap bounds memory; one-bit signals after the first 4096 are not kept, so they cannot
      // be chosen even by name.
      if (fields[1] == "1" && one_bit.size() < 4096) one_bit.push_back({fields[2], fields[3]});
    } else if (token_.starts_with('$')) {
      skip_to_end();  // $date, $version, $comment, $scope, $upscope, ...
    } else {
      fail("\"" + token_ + "\" where the header expects a $ keyword");
    }
  }
  if (!ended) fail("the file ends before $enddefinitions");

  // Takes the first match in order of declaration, so of two signals with one name in different
  // scopes the earlier wins.
  auto named = [&](const std::string& name) -> const Signal& {
    auto found = std::ranges::find(one_bit, name, &Signal::name);
    if (found == one_bit.end()) fail("no one-bit signal named \"" + name + "\"");
    return *found;
  };
  // Unnamed wires are the first one-bit signals that the other is not.
  auto first_but = [&](const std::string& other, const char* which) -> const Signal& {
    // Compares ids, not names, since a VCD may declare one signal under several names.
    auto found = std::ranges::find_if(one_bit, [&](const Signal& s) { return s.id != other; });
    if (found == one_bit.end())
      fail(std::string("no one-bit signal left for ") + which + ": name it");
    return *found;
  };
  std::optional<Signal> clk, data;
  if (!names.clk.empty()) clk = named(names.clk);
  if (!names.data.empty()) data = named(names.data);
  // Named wires are settled first, so a default cannot take one. If only data is named and it is
  // declared first, the clock is the second signal.
  if (!clk) clk = first_but(data ? data->id : "", "the clock");
  if (!data) data = first_but(clk->id, "data");
  if (clk->id == data->id) fail("the clock and data are one signal, \"" + clk->name + "\"");
  clk_id_ = clk->id;
  data_id_ = data->id;
  names_ = {clk->name, data->name};
}

Nanos VcdReader::time(const std::string& digits) const {
  // Eighteen digits always fit in int64_t, so stoll cannot overflow.
  if (digits.empty() || digits.size() > 18 ||
      !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; }))
    fail("\"#" + digits + "\" is no time");
  int64_t t = std::stoll(digits);
  // Checked by division, before the product below could overflow.
  if (t > std::numeric_limits<int64_t>::max() / scale_num_) fail("time #" + digits + " too late");
  // Fractions of a nanosecond are dropped: at 100 ps a unit, #25 is 25 * 1 / 10 = 2 ns.
  return Nanos{t * scale_num_ / scale_den_};
}

std::optional<Change> VcdReader::next() {
  while (token()) {
    char kind = token_[0];
    std::string id;
    char value = 0;
    if (kind == '#') {
      Nanos at = time(token_.substr(1));
      // Equal times pass, so wires that change together come out as two Changes with the same
      // time.
      if (at < now_) fail("time #" + token_.substr(1) + " goes back");
      now_ = at;
      continue;
    }
    if (kind == '$') {
      // Value changes inside these count as any other; the rest is skipped whole.
      if (token_ != "$dumpvars" && token_ != "$dumpall" && token_ != "$dumpon" &&
          token_ != "$dumpoff" && token_ != "$end")
        skip_to_end();
      continue;
    }
    // A scalar has its id in the same word, as in "1!"; a vector or real has it in the next, as in
    // "b1 !".
    if (std::string_view("01xXzZ").find(kind) != std::string_view::npos) {
      value = kind;
      id = token_.substr(1);
    } else if (kind == 'b' || kind == 'B' || kind == 'r' || kind == 'R') {
      // The last digit is the least significant bit.
      value = token_.back();
      if (!token()) fail("a vector value with no signal");
      id = token_;
      // The real's id has been read by now; left in the stream, it would be taken for a value
      // change.
      if (kind == 'r' || kind == 'R') continue;
    } else {
      fail("\"" + token_ + "\" is no value change");
    }
    if (id.empty()) fail("a value with no signal");
    bool* wire = id == clk_id_ ? &clk_ : id == data_id_ ? &data_ : nullptr;
    // An unknown level leaves the wire as it was.
    if (!wire || value == 'x' || value == 'X') continue;
    bool level = value != '0';  // z: released, and pulled up
    // A dump that repeats the current level is no change.
    if (level == *wire) continue;
    *wire = level;
    return Change{now_, clk_, data_};
  }
  return std::nullopt;
}

}  // namespace waveform
