// Descriptors 0, 1 and 2 made sure open, before a process opens anything else. Started with one of
// them closed (`>&-`), a process would be handed that number for the first socket, line or file it
// opens, and its screen output would go into the line, or its keys come from it.
#pragma once

namespace wire {

// Opens each of descriptors 0, 1 and 2 that is closed on /dev/null: reads there end at once and
// writes vanish. A process that cannot even open /dev/null ends with 71 (EX_OSERR).
void open_standard_descriptors();

}  // namespace wire
