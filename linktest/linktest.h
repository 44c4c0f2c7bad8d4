// LINKTEST: finds out whether this PC needs the keyboard's ACK of a keyboard command before the
// next byte, by setting the keyboard LEDs with and without the ACK wait and asking the user what
// they show.
#pragma once

#include <cstdint>

#include "pc/about.h"

// Leads the user through the LED test: 0 when the LEDs came on with the ACK wait and went off
// without it (no ACK needed), 1 when they did not all come on (the commands do not get through),
// 2 when they came on but did not all go off (the ACK is needed).
int16_t ledtest();

// Takes no arguments and no switches; always ends with 0.
int linktest_main(int argc, char* argv[]);

extern const pc::About linktest_about;
