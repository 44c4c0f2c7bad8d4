// How qxsim words the QX's state, the same in `qxsim status` and on the panel.
#pragma once

#include <cstdint>
#include <string>

#include "ps2/ps2.h"
#include "qxsim/model/device.h"

namespace qxsim::control {

// Pieces of `qxsim status`, which qxsim panel shows too.
// Whether COM STAT lets the key codes through as they are: normal operation.
bool passes_key_codes(uint8_t com_stat);
std::string com_stat_mode(uint8_t com_stat);   // "key codes passed through", "HEXALL: ..."
std::string aux1_level(const Status& status);  // "low", "high"
std::string aux2_level(const Status& status);  // "low", "high impedance"

// "1C A", "F5 Up": an EEPROM key code with the key it names (bit 7: after an E0 prefix).
std::string key_code(uint8_t code);
// The whole of `qxsim status`.
std::string status_text(const Status& status);

}  // namespace qxsim::control
