// Faults of a real keyboard line that the simulated QX can be given on demand, so that the programs
// can be tried against them. Each kind is switched on and off on its own; `qxsim status` lists the
// ones that are on, and the trace notes every byte a fault touched.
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
  std::string_view name;
  std::string_view effect;
};

inline constexpr std::array<FaultKind, 5> kFaultKinds{{
    {Fault::silent, "silent", "the QX acknowledges every byte but types no reply"},
    {Fault::drop_ack, "drop-ack", "every other ACK towards the computer is lost"},
    {Fault::garble, "garble",
     "characters the QX types turn, at a seeded rate, into letters that are no hex digit"},
    {Fault::stuck_shift, "stuck-shift",
     "the Shift release after each capital the QX types is lost"},
    {Fault::hang_up, "hang-up", "the program's line is dropped at its next byte"},
}};

std::optional<Fault> fault_by_name(std::string_view name);
std::string_view fault_name(Fault fault);

// How often garble strikes, and the seed of its choices: the same seed garbles the same characters
// of the same traffic, so a run repeats.
struct Garble {
  int percent = 25;  // of the characters typed, 1 to 100
  uint32_t seed = 1;
};

// The faults that are on.
struct Faults {
  bool silent = false;
  bool drop_ack = false;
  std::optional<Garble> garble;
  bool stuck_shift = false;
  bool hang_up = false;

  bool on(Fault fault) const;
  bool any() const;
  // "none", or the ones that are on: "drop-ack, garble 25% seed 1".
  std::string describe() const;
  // One fault by name, with how it is set: "garble 25% seed 1".
  std::string describe(Fault fault) const;
};

}  // namespace qxsim
