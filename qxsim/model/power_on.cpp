#include "qxsim/model/power_on.h"

namespace qxsim {

namespace {

// Plausible working values of the firmware after power-on; the model acts on PORT A and COM STAT
// only, the rest is there so that a register dump reads like a QX that has just started.
constexpr RamStart kRamStart[] = {
    {5, 0x04},    // PORT A: LOAD high, AUX1 low, AUX2 pulled low
    {6, 0x0F},    // PORT B: both clock and data lines idle high
    {11, 0xB0},   // INTCON: GIE, T0IE, INTE
    {14, 0x04},   // KEY STAT: KEYB(OARD) OK
    {17, 0x01},   // SHIFT STAT: SHIFT ALLOWED
    {29, 50},     // REPEAT DELAY TIME: 500 ms in 10 ms ticks
    {30, 10},     // REPEAT RATE TIME: 100 ms
    {41, 70},     // PUSH PTR (KEYOUT) and
    {42, 70},     // PULL PTR (KEYOUT) both at KEYOUT BUFFER 1: the buffer is empty
    {49, 5},      // JOY RATE (DEBOUNCE)
    {59, 0x12},   // SHIFT KEY 01 KEYCODE: left Shift
    {60, 0x59},   // SHIFT KEY 02 KEYCODE: right Shift
    {61, 0x14},   // SHIFT KEY 03 KEYCODE: left Ctrl
    {62, 0x94},   // SHIFT KEY 04 KEYCODE: right Ctrl (E0 14)
    {63, 0x11},   // SHIFT KEY 05 KEYCODE: left Alt
    {64, 0x91},   // SHIFT KEY 06 KEYCODE: right Alt (E0 11)
    {99, 2},      // BOX2COM RATE
    {204, 0xEB},  // ROT DEC KEYCODE 1: Left
    {205, 0xF2},  // ROT DEC KEYCODE 2: Down
    {206, 0xF4},  // ROT INC KEYCODE 1: Right
    {207, 0xF5},  // ROT INC KEYCODE 2: Up
    {214, 0x80},  // T2 DEFAULT (SPEED)
    {215, 10},    // ROT DELAY 1
    {216, 10},    // ROT DELAY 2
};

}  // namespace

std::span<const RamStart> ram_start() { return kRamStart; }

}  // namespace qxsim
