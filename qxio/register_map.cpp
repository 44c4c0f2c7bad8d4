/*
 * Builds a lookup table of texts for the QX's 256 RAM addresses: a name for the register and one
 * for each of its bits. The source is a constant list holding just the described addresses, with
 * bits written from 7 down. set_names spreads it over the full table, turning the bit order round
 * so that the column number is the bit number. It has to run before anything reads the table,
 * whose cells are null pointers until then.
 */
#include "qxio/register_map.h"

#include <array>

// First index the RAM address, second a bit number or name_column. The cells point to string
// literals, so nothing here is ever freed.
const char* RAM[256][9];

namespace {

// Fills each cell that has no text, so that a reader of the finished table meets no null pointer.
constexpr const char* none = "";

struct named_register {
  // Used unchecked as the row of RAM, so it must stay within 0 to 255. Addresses such as 204 would
  // not fit a signed 8-bit char.
  int16_t address;
  const char* name;
  // Bit 7 first, as the bits are listed and logged; empty where the bit is not described.
  std::array<const char*, 8> bits_7_to_0{none, none, none, none, none, none, none, none};
};

// An entry without a bit list gets eight times none from the default above. A list that is given
// must name all eight bits: the elements missing from a shorter one would be null, not none.
constexpr named_register registers[] = {
    // Named after microcontroller registers, with those registers' bit names.
    {5, "PORT A", {none, none, none, "AUX2", "AUX1", "LOAD", "CLOCK", "DATA"}},
    {6, "PORT B", {"TESTLED", "LED6", "LED5", "LED4", "CC", "CD", "KC", "KD"}},
    {11, "INTCON", {"GIE", "PEIE", "T0IE", "INTE", "RBIE", "T0IF", "INTF", "RBIF"}},
    // The error flags: every text a flag.
    {12,
     "FREAK_L",
     {" QX >> KEY time out", " KEY >> QX time out", " QX >> COMPUTER was interrupted",
      " ROTARY JUMPED BY THREE", " QX >> COMPUTER time out error", " LED set error",
      " Parity Error KEY >> QX", " Received Resend request from keyboard"}},
    {13,
     "FREAK_H",
     {" Watchdog timeout occured (RESET)", " Keyout buffer overflowed",
      " Resend request from computer", " Command Error detected", " Misc command sent to keyboard",
      " Parity error COMPUTER >> QX", none, " Joyinput detected with null key code"}},
    // The QX's own working bytes.
    {14,
     "KEY STAT",
     {none, none, "KEYOUT OVER(FLOW)", "WAIT PASS (AA)", "WAITING ACK", "KEYB(OARD) OK", none,
      "DIR OUT"}},
    {15, "JOY STAT"},
    {16,
     "COM STAT",
     {none, none, "NEW RETURN", "HEXALL", "KEYOUT DIS(ABLE)", "COMOUT DIS(ABLE)", "KEYIN DIS(ABLE)",
      "JOY DIS(ABLE)"}},
    {17, "SHIFT STAT", {none, none, none, none, none, none, none, "SHIFT ALLOWED"}},
    {24, "REPEAT STAT", {none, none, none, none, none, "DISABLE", "IN TYPEMATIC", "IN DELAY"}},
    {29, "REPEAT DELAY TIME"},
    {30, "REPEAT RATE TIME"},
    {35, "COMOUT L"},
    {36, "COMOUT H", {none, none, none, "READY (TO SEND)", none, none, "RELEASE", "EXTENDED"}},
    {39, "JOYINPUT (POINTER)"},
    {41, "PUSH PTR (KEYOUT)"},
    {42, "PULL PTR (KEYOUT)"},
    {46, "UPPER TIMER1"},
    {47, "DOUBLE (DELAY) RATE"},
    {49, "JOY RATE (DEBOUNCE)"},
    {58, "WDTO COUNTER"},
    {59, "SHIFT KEY 01 KEYCODE"},
    {60, "SHIFT KEY 02 KEYCODE"},
    {61, "SHIFT KEY 03 KEYCODE"},
    {62, "SHIFT KEY 04 KEYCODE"},
    {63, "SHIFT KEY 05 KEYCODE"},
    {64, "SHIFT KEY 06 KEYCODE"},
    {65, "SHIFT KEY 07 KEYCODE"},
    {70, "KEYOUT BUFFER 1"},
    {71, "KEYOUT BUFFER 2"},
    {72, "KEYOUT BUFFER 3"},
    {73, "KEYOUT BUFFER 4"},
    {74, "KEYOUT BUFFER 5"},
    {75, "KEYOUT BUFFER 6"},
    {76, "KEYOUT BUFFER 7"},
    {77, "KEYOUT BUFFER 8"},
    {78, "KEYOUT BUFFER 9"},
    {79, "KEYOUT BUFFER 10"},
    {80, "REPEAT CODE"},
    {81,
     "MACRO STAT",
     {"EARLY REL(EASE)", "SPLIT (ACTION)", none, none, none, "PRESS (CODES)", "RUN", "DISABLE"}},
    {82, "MACRO POINTER"},
    {83, "MACRO COUNT"},
    {84, "MACRO SAVE POINTER"},
    {85, "MACRO SAVE COUNT"},
    {86, "MACRO LAST COMMAND"},
    {87, "MACRO COMMAND"},
    {99, "BOX2COM RATE"},
    {103,
     "ROTARY_STAT",
     {none, "REL(EASE) PEND(ING) 2", "REL(EASE) PEND(ING) 1", "LDIR2", "LDIR1", "INIT2", "INIT1",
      "DISABLE"}},
    {126, "PIR2 (ADDRESS $92)"},
    {204, "ROT DEC KEYCODE 1"},
    {205, "ROT DEC KEYCODE 2"},
    {206, "ROT INC KEYCODE 1"},
    {207, "ROT INC KEYCODE 2"},
    {208, "ROT LAG 1"},
    {209, "ROT LAG 2"},
    {210, "ROT BOX POS 1"},
    {211, "ROT BOX POS 2"},
    {212, "ROT LAST SENT 1"},
    {213, "ROT LAST SENT 2"},
    {214, "T2 DEFAULT (SPEED)"},
    {215, "ROT DELAY 1"},
    {216, "ROT DELAY 2"},
    {218, "SAVE EEPROM BANK"},
    {219, "EEPROM BANK (ACTIVE)"},
    // Further microcontroller registers, named with their own address. MEMVIEW reads only up to
    // 221, so these never reach its screen or log.
    {248,
     "PIR1 (ADDRESS 12)",
     {"EEIF", "CMIF", "RCIF", "TXIF", none, "CCP1IF", "TMR2IF", "TMR1IF"}},
    {252,
     "T1CON (ADDRESS 16)",
     {none, none, "T1CKPS1", "T1CKPS0", "T1OSCEN", "T1SYNC", "TMR1CS", "TMR1ON"}},
    {253, "TMR2 MODULE (ADDRESS 17)"},
    {254,
     "T2CON (ADDRESS 18)",
     {none, "TOUTPS3", "TOUTPS2", "TOUTPS1", "TOUTPS0", "TMR2ON", "T2CKPS1", "T2CKPS0"}},
};

}  // namespace

void set_names() {
  // Blanking comes first, because the loop below touches only the listed addresses; the other rows
  // would stay null.
  for (auto& row : RAM) {
    for (auto& cell : row) cell = none;
  }
  // Should an address be listed twice, the later entry replaces the whole row, its undescribed
  // bits included.
  for (const auto& reg : registers) {
    RAM[reg.address][name_column] = reg.name;
    // Column g takes list element 7 - g. For COM STAT, "COMOUT DIS(ABLE)" is element 5 and lands
    // in column 2, the bit of value 4 that comout_disable writes. The subtraction also means
    // bit_columns must not exceed 8.
    for (int16_t g = 0; g < bit_columns; ++g) RAM[reg.address][g] = reg.bits_7_to_0[7 - g];
  }
}
