// INBITS: reads an ID code from the static state of up to four QX inputs and returns it as the exit
// code, for batch files to branch on.
#pragma once

#include <cstdint>

#include "pc/about.h"

// Weight of each bit position of the input state reply.
extern int16_t G_value[64];
// Sum of the weights of the active bit positions of the last read: the exit code.
extern int16_t G_total;
extern char revision[8];
extern const pc::About inbits_about;

int inbits_main(int argc, char* argv[]);

// No argument, or one that is wrong: only a syntax error is printed.
bool inbits_usage_error(int argc, char* argv[]);

// "an input" for every argument that is no switch, else nullptr.
const char* inbits_taken_as(int argc, char* argv[], int index);

// Sends the input state command and adds the weights of the active inputs to G_total. Returns the
// number of inputs the QX reported (8 per data byte), or -1 when the read failed.
int16_t get_static();
// Adds to G_total the weights of the active (0) bits of one reply byte whose most significant bit
// is bit position `number`.
void eight_bit(int16_t bits, int16_t number);
