// qxctl aux [LEVEL]: the AUX pins, shown from PORT A or set as LEVELSET sets them.
#include <nlohmann/json.hpp>
#include <string>

#include "qxctl/qxctl.h"
#include "qxio/qxio.h"

namespace qxctl {

namespace aux_subcommand {

// Given a level, it sets the AUX pins and prints nothing; given none, it reads the level back and
// shows it as two pin states, the check having come before either.
constexpr Option kOptions[] = {
    {.kind = Option::kArguments,
     .names = "LEVEL",
     .description = "0 AUX1 low, AUX2 low; 1 AUX1 high; 2 AUX2 HI-Z; 3 both",
     .at_most = 1},
    json_option(),
};

std::string check(Invocation& invocation) {
  return read_numbers(invocation, 0, highest_aux_level, "AUX level");
}

int run(const Invocation& invocation, Context& context) {
  if (!invocation.numbers.empty()) {
    // The narrowing to 16 bits relies on check having held the number to highest_aux_level.
    set_aux_level(static_cast<int16_t>(invocation.numbers.front()));
    return kDone;
  }
  const int16_t level = read_aux_level(kReplyLimit);
  // Tested before the bits are: a negative such as -1 has both set and would show as level 3.
  if (level < 0) return fail(context, "the QX did not answer the read of PORT A (RAM 5)");
  // Bit 0 is AUX1 and bit 1 AUX2, so level 2 gives low and HI-Z.
  const char* aux1 = level & 1 ? "high" : "low";
  const char* aux2 = level & 2 ? "HI-Z" : "low";
  show(invocation, context, {{"level", level}, {"AUX1", aux1}, {"AUX2", aux2}},
       "level  " + std::to_string(level) + "\nAUX1   " + aux1 + "\nAUX2   " + aux2 + "\n");
  return kDone;
}

}  // namespace aux_subcommand

const Subcommand aux_command{"aux", "show the AUX pins, or set them to a level 0 to 3",
                             aux_subcommand::kOptions, aux_subcommand::check, aux_subcommand::run};

}  // namespace qxctl
