/*
 * Constant data that describes MEMVIEW to the shared help and version code. The texts are joined
 * as they stand, so the details and exit status blocks bring their own line ends.
 */
#include "memview/log.h"
#include "memview/memview.h"
#include "qxio/qxio.h"

// Designated initializers must keep the order of the fields in pc::About. Fields left out keep
// their defaults: reads_switches stays true, so the help lists the common switches.
const pc::About memview_about = {
    .name = "memview",
    .title = "MEMVIEW",
    .revision = revision,
    .library = IOrevision,
    .synopsis = "[SWITCH]...",
    .summary = "Shows the QX's named registers, logs them and clears its error flags.",
    .details = R"(MEMVIEW reads the named registers of RAM 0 to 221 and shows them in four
columns (the screen needs 80 columns and 21 rows). When all were read it
appends to c:\QXlog.txt, the file QXlog.txt in the folder of drive C, every
value in hex and decimal with its register's name, its bits and the flags that
are set, and only once the report is in the log clears the error flags
FREAK_L and FREAK_H (RAM 12 and 13). Then it waits for a key.

Keys typed while it reads can be taken as reply digits: wait for
"Press any key to exit".
)",
    .exit_status = R"(  0           every register was read and the report appended
  1           a read failed (nothing cleared, nothing logged), or the log
              could not be written
)",
    .dos_file = log_name,
    .screen_columns = 80,
    .screen_rows = 21,
};
