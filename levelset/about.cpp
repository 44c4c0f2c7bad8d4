/*
 * Describes LEVELSET as constant data for pc::run_program, with the usage check and the argument
 * label from levelset.cpp.
 */
#include "levelset/levelset.h"
#include "qxio/qxio.h"

// Both functions find the level by the same search as levelset_main, so they agree on which
// argument counts. Level 3, for example, is written as 8 x 3 + 4 = 28.
const pc::About levelset_about = {
    .name = "levelset",
    .title = "LEVELSET",
    .revision = revision,
    .library = IOrevision,
    .synopsis = "[SWITCH]... LEVEL",
    .summary = "Sets the QX's two AUX output pins.",
    .details = R"(  LEVEL       0  AUX1 low,  AUX2 low
              1  AUX1 high, AUX2 low
              2  AUX1 low,  AUX2 floating (open drain, HI-Z)
              3  AUX1 high, AUX2 floating

Only the first character of LEVEL counts. The pin closest to the AUX label
is AUX1, the middle pin ground, the last AUX2. LEVELSET writes PORT A (RAM 5)
as 8 x LEVEL + 4 and reads nothing back.
)",
    .exit_status = R"(  0           the level was written
  16          usage error: no LEVEL 0 to 3 (nothing sent)
)",
    .usage_error = levelset_usage_error,
    .taken_as = levelset_taken_as,
};
