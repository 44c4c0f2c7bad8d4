/*
 * Looks faults up and describes them through kFaultKinds, so a kind added there needs no change
 * here unless it carries settings, as garble does.
 */
#include "qxsim/model/faults.h"

#include <algorithm>

namespace qxsim {

std::optional<Fault> fault_by_name(std::string_view name) {
  auto found = std::ranges::find(kFaultKinds, name, &FaultKind::name);
  if (found == kFaultKinds.end()) return std::nullopt;
  return found->fault;
}

std::string_view fault_name(Fault fault) {
  // Indexing needs no search because faults.h asserts at compile time that the table follows the
  // enum's order.
  return kFaultKinds[static_cast<std::size_t>(fault)].name;
}

void Faults::set(Fault fault, bool on, Garble garble) {
  on_[static_cast<std::size_t>(fault)] = on;
  // Switching garble off keeps its last settings; switching it on without any restores 25% and
  // seed 1.
  if (fault == Fault::garble && on) garble_ = garble;
}

bool Faults::any() const {
  return std::ranges::any_of(kFaultKinds, [this](const FaultKind& kind) { return on(kind.fault); });
}

std::string Faults::describe(Fault fault) const {
  std::string text(fault_name(fault));
  // While garble is off, its stored settings stay out of the text.
  if (fault == Fault::garble && on(fault))
    text += " " + std::to_string(garble_.percent) + "% seed " + std::to_string(garble_.seed);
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
