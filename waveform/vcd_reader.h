// A VCD waveform read as it streams: the header's declarations, then the changes of the two wires
// of the keyboard line, one at a time. Any timescale; the wires are chosen by name, or are the
// first two one-bit signals declared. Only the current token is held, so a capture of any length
// is read in bounded memory.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "waveform/frame.h"

namespace waveform {

// A file that is no VCD, or lacks the wires asked for: what is wrong, with its line.
class VcdError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The wires' names (a signal's reference name, as declared); empty for the default.
struct WireNames {
  std::string clk;
  std::string data;
};

// The levels of both wires after one of them changed.
struct Change {
  Nanos at;
  bool clk;
  bool data;
};

class VcdReader {
 public:
  // Reads the header up to $enddefinitions. Throws VcdError.
  VcdReader(std::istream& in, const WireNames& names = {});

  // The next change of either wire; nothing at the end. Throws VcdError.
  std::optional<Change> next();
  // The last time the file gave, once next() has returned nothing.
  Nanos end() const { return now_; }

  const std::string& clk_name() const { return names_.clk; }
  const std::string& data_name() const { return names_.data; }

 private:
  bool token();  // the next token into token_; false at the end
  [[noreturn]] void fail(const std::string& what) const;
  void skip_to_end();  // past the $end of a section
  void header(const WireNames& names);
  void timescale();
  Nanos time(const std::string& digits) const;

  std::istream& in_;
  std::array<char, 65536> buffer_{};
  std::size_t pos_ = 0;
  std::size_t size_ = 0;
  std::string token_;
  long line_ = 1;
  // One unit of the file's time is scale_num_ / scale_den_ ns.
  int64_t scale_num_ = 1;
  int64_t scale_den_ = 1;
  WireNames names_;
  std::string clk_id_;
  std::string data_id_;
  bool clk_ = true;  // open-collector wires float high
  bool data_ = true;
  Nanos now_{0};
};

}  // namespace waveform
