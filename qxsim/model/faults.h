// Faults of a real keyboard line that the simulated QX can be given on demand, so that the programs
// can be tried against them. Each kind is switched on and off on its own; `qxsim status` lists the
// ones that are on, and the trace notes every byte a fault touched. A kind is its line in
// kFaultKinds and what it does where the model sends or takes bytes (device.cpp); its name, its
// help, the list of the kinds and the state of each come from the table.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qxsim {

enum class Fault { silent, drop_ack, garble, stuck_shift, hang_up };

struct FaultKind {
  Fault fault;
  std::string_view name;    // as `qxsim fault` takes it and status shows it
  std::string_view effect;  // its line in the help
};

// In the order of Fault.
inline constexpr std::array<FaultKind, 5> kFaultKinds{{
    {Fault::silent, "silent", "the QX acknowledges every byte but types no reply"},
    {Fault::drop_ack, "drop-ack", "every other ACK towards the computer is lost"},
    {Fault::garble, "garble",
     "characters the QX types turn, at a seeded rate, into letters that are no hex digit"},
    {Fault::stuck_shift, "stuck-shift",
     "the Shift release after each capital the QX types is lost"},
    {Fault::hang_up, "hang-up",
     "the program's line is dropped at its next byte; a kernel port's bytes are not taken"},
}};

static_assert([] {
  for (std::size_t i = 0; i < kFaultKinds.size(); ++i)
    if (kFaultKinds[i].fault != static_cast<Fault>(i)) return false;
  return true;
}());

std::optional<Fault> fault_by_name(std::string_view name);
std::string_view fault_name(Fault fault);
// The kinds' names in a row, `separator` between them and `last` before the last one, ended by a
// NUL: "silent, drop-ack, garble, stuck-shift or hang-up". Made when compiling, so that a help text
// can be made of it.
constexpr std::array<char, 128> fault_names(std::string_view separator, std::string_view last) {
  std::array<char, 128> names{};
  std::size_t at = 0;
  auto put = [&](std::string_view part) {
    for (char c : part) names.at(at++) = c;
  };
  for (std::size_t i = 0; i < kFaultKinds.size(); ++i) {
    if (i > 0) put(i + 1 == kFaultKinds.size() ? last : separator);
    put(kFaultKinds[i].name);
  }
  return names;
}

// How often garble strikes, and the seed of its choices: the same seed garbles the same characters
// of the same traffic, so a run repeats.
struct Garble {
  int percent = 25;  // of the characters typed, 1 to 100
  uint32_t seed = 1;
};

// The faults that are on.
class Faults {
 public:
  bool on(Fault fault) const { return on_[static_cast<std::size_t>(fault)]; }
  // Garble's rate and seed, which count while it is on.
  const Garble& garble() const { return garble_; }
  // `garble` says how, for the garble fault switched on.
  void set(Fault fault, bool on, Garble garble = {});
  bool any() const;
  // "none", or the ones that are on: "drop-ack, garble 25% seed 1".
  std::string describe() const;
  // One fault by name, with how it is set: "garble 25% seed 1".
  std::string describe(Fault fault) const;

 private:
  std::array<bool, kFaultKinds.size()> on_{};
  Garble garble_;
};

}  // namespace qxsim
