// The control commands carried out on the simulator's model.
#pragma once

#include <string>

#include "qxsim/control/command.h"
#include "qxsim/model/device.h"

namespace qxsim::control {

struct Outcome {
  bool ok = true;
  std::string output;  // what the command prints
  std::string error;   // one line, when !ok
};

// Runs a command on the QX at `now`. Stop does nothing here.
Outcome execute(Device& device, const Command& command, Micros now);

}  // namespace qxsim::control
