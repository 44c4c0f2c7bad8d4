/*
 * Describes LINKTEST as constant data for pc::run_program; the program has no revision text of its
 * own.
 */
#include "linktest/linktest.h"
#include "qxio/qxio.h"

// Switches are declared unread because linktest_main ignores its arguments. Status 0 comes with
// all three verdicts, so a script cannot learn the result from it.
const pc::About linktest_about = {
    .name = "linktest",
    .title = "LINKTEST",
    .revision = nullptr,
    .library = IOrevision,
    .synopsis = "",
    .summary = "Tells whether this PC needs the keyboard's ACK before the next byte.",
    .details = R"(LINKTEST sets the keyboard's LEDs twice: all on, waiting for each ACK, then
all off, waiting for none. It asks what the LEDs show; press y when they all
followed, any other key when not. The verdict says which ACK switch to give
the other programs: -a0 when no ACK is needed, -a1 to -a9 when it is. On the
simulator, "qxsim status" shows the LEDs.

LINKTEST reads no arguments: switches change nothing.
)",
    .exit_status = R"(  0           always
)",
    .reads_switches = false,
};
