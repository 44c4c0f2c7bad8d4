#include "qxsim/model/faults.h"

#include <algorithm>

namespace qxsim {

std::optional<Fault> fault_by_name(std::string_view name) {
  auto found = std::ranges::find(kFaultKinds, name, &FaultKind::name);
  if (found == kFaultKinds.end()) return std::nullopt;
  return found->fault;
}

std::string_view fault_name(Fault fault) {
  return std::ranges::find(kFaultKinds, fault, &FaultKind::fault)->name;
}

bool Faults::on(Fault fault) const {
  switch (fault) {
    case Fault::silent:
      return silent;
    case Fault::drop_ack:
      return drop_ack;
    case Fault::garble:
      return garble.has_value();
    case Fault::stuck_shift:
      return stuck_shift;
    case Fault::hang_up:
      return hang_up;
  }
  return false;
}

bool Faults::any() const {
  return std::ranges::any_of(kFaultKinds, [this](const FaultKind& kind) { return on(kind.fault); });
}

std::string Faults::describe(Fault fault) const {
  std::string text(fault_name(fault));
  if (fault == Fault::garble && garble)
    text += " " + std::to_string(garble->percent) + "% seed " + std::to_string(garble->seed);
  return text;
}

std::string Faults::describe() const {
  std::string text;
  for (const FaultKind& kind : kFaultKinds) {
    if (!on(kind.fault)) continue;
    if (!text.empty()) text += ", ";
    text += describe(kind.fault);
  }
  return text.empty() ? "none" : text;
}

}  // namespace qxsim
