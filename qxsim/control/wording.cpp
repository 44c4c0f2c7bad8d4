/*
 * Words the simulator's state for people, from a Status or from a single COM STAT or key code
 * byte. status_text builds the full report, one fact to a line, out of the smaller functions,
 * which can also be called singly. passes_key_codes and com_stat_mode read the same bit table, so
 * they cannot disagree on what counts as normal operation.
 */
#include "qxsim/control/wording.h"

#include "ps2/ps2.h"
#include "qxsim/model/registers.h"
#include "qxsim/model/trace.h"

namespace qxsim::control {

namespace {

// The bits of COM STAT that change what reaches the computer.
struct ComStatBit {
  uint8_t mask;
  std::string_view name;
  std::string_view effect;
};
constexpr ComStatBit kComStatBits[] = {
    {kComoutDisable, "COMOUT DIS", "no key codes to the computer"},
    {kHexAll, "HEXALL", "key codes typed as hex digits"},
};

}  // namespace

// Bits outside the table do not count: a nonzero COM STAT with neither bit set still passes.
bool passes_key_codes(uint8_t com_stat) {
  for (const auto& bit : kComStatBits)
    if ((com_stat & bit.mask) != 0) return false;
  return true;
}

std::string com_stat_mode(uint8_t com_stat) {
  std::string mode;
  for (const auto& bit : kComStatBits) {
    if ((com_stat & bit.mask) == 0) continue;
    // With both bits set this gives "COMOUT DIS: no key codes to the computer, HEXALL: key codes
    // typed as hex digits".
    mode += (mode.empty() ? "" : ", ") + std::string(bit.name) + ": " + std::string(bit.effect);
  }
  return mode.empty() ? "key codes passed through" : mode;
}

std::string aux1_level(const Status& status) { return status.aux1_high ? "high" : "low"; }

std::string aux2_level(const Status& status) { return status.aux2_hi_z ? "high impedance" : "low"; }

std::string key_code(uint8_t code) {
  std::string text = hex_byte(code);
  // Null when no key has this code; the hex byte then stands alone.
  const ps2::Key* key = ps2::key_by_eeprom_code(code);
  if (key != nullptr) text += " " + std::string(key->name);
  return text;
}

std::string status_text(const Status& status) {
  std::string text = "model: " + std::to_string(status.model) + " inputs\n";
  text += "firmware: " + status.firmware + "\n";
  text += "COM STAT: " + hex_byte(status.com_stat) + " (" + com_stat_mode(status.com_stat) + ")\n";
  // A program that set it and did not put it back (killed, say) is named, so the user knows why.
  if (status.com_stat != 0 && !status.com_stat_set_by.empty())
    text += "COM STAT set by: " + status.com_stat_set_by + "\n";
  text += "AUX1: " + aux1_level(status) + "\n";
  text += "AUX2: " + aux2_level(status) + "\n";
  text += "LEDs: " + ps2::led_names(status.leds, "off") + "\n";
  std::string inputs;
  // Inputs 3 and 7 become "3 7": the separator goes before each number but the first.
  for (int n : status.active_inputs) inputs += (inputs.empty() ? "" : " ") + std::to_string(n);
  text += "active inputs: " + (inputs.empty() ? std::string("none") : inputs) + "\n";
  text += "fault: " + status.faults.describe() + "\n";
  if (!status.keyboard_scanning) text += "keyboard: disabled by the computer (F5)\n";
  return text;
}

}  // namespace qxsim::control
