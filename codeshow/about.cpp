/*
 * Describes CODESHOW as constant data, which main.cpp hands to pc::run_program together with
 * codeshow_main.
 */
#include "codeshow/codeshow.h"
#include "qxio/qxio.h"

// The extern declaration in the header gives this const object external linkage, so main.cpp can
// link to it. Status 0 also covers a failed restore: only the printed "Not Restored!" tells.
const pc::About codeshow_about = {
    .name = "codeshow",
    .title = "CODESHOW",
    .revision = revision,
    .library = IOrevision,
    .synopsis = "[SWITCH]...",
    .summary = "Shows the key codes the QX reports for every key press and release, until Esc.",
    .details = R"(CODESHOW puts the QX into its ASCII output mode (COM STAT, RAM 16, is 16):
the QX then types each byte of a key's set-2 code as two hex digits. After
each completed press the QX's EEPROM code for the key stands in parentheses,
and a period ends each press and release; Enter starts a new line.

Esc ends the display. CODESHOW then puts the QX back into normal operation
(COM STAT 0) and checks by reading it back; when it says "Not Restored!",
"mempoke 16 0" does it.
)",
    .exit_status = R"(  0           always
)",
};
