/*
 * Describes INBITS as constant data for pc::run_program, along with two functions from inbits.cpp
 * that judge and label the arguments.
 */
#include "inbits/inbits.h"
#include "qxio/qxio.h"

// With "inbits 5 39", input 5 starts at weight 1 and doubles to 2 when 39 takes weight 1, so both
// active give 3. Four inputs reach at most 15, which keeps 16 free for failure. The usage check
// parses into weights of its own and leaves G_value alone.
const pc::About inbits_about = {
    .name = "inbits",
    .title = "INBITS",
    .revision = revision,
    .library = IOrevision,
    .synopsis = "[SWITCH]... [-w] INPUT [INPUT [INPUT [INPUT]]]",
    .summary = "Reads up to four of the QX's inputs into the exit status, as a binary number.",
    .details = R"(  INPUT       an input of the QX, 0 to 63, one or two decimal digits
  -w          read again until two reads in a row agree

The first INPUT named is the highest bit of the code, the last the lowest; an
active input gives a 1. While it reads, the QX's output to the computer is
off (COM STAT, RAM 16, is 4); it is switched on again afterwards.

In a script, take the code as the exit status, not under set -e, where any
code but 0 would end the script:
  inbits 5 39; id=$?
)",
    .exit_status = R"(  0 to 15     the code read
  16          usage error (nothing sent), or a failed read
)",
    .usage_error = inbits_usage_error,
    .own_switches = "w",
    .taken_as = inbits_taken_as,
};
