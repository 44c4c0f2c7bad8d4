// The QX's memories and the registers in its RAM that the model acts on: sizes, addresses and
// the meaning of their bits.
#pragma once

#include <cstdint>

namespace qxsim {

inline constexpr int kRamSize = 512;    // 256 bytes of RAM and 256 of high RAM
inline constexpr int kEepromSize = 64;  // one key code for each input of the larger model
inline constexpr int kMostInputs = 64;  // of the larger model; the other has 40

// RAM addresses whose bits the model acts on.
inline constexpr int kPortA = 5;
inline constexpr int kFreakL = 12;
inline constexpr int kFreakH = 13;
inline constexpr int kComStat = 16;

inline constexpr uint8_t kAux1High = 0x08;       // PORT A bit 3: AUX1 driven high
inline constexpr uint8_t kAux2HiZ = 0x10;        // PORT A bit 4: AUX2 released (open drain)
inline constexpr uint8_t kComoutDisable = 0x04;  // COM STAT bit 2: no key codes to the computer
inline constexpr uint8_t kHexAll = 0x10;         // COM STAT bit 4: key codes typed as hex digits
// The events the QX records in FREAK_L and FREAK_H.
inline constexpr uint8_t kComputerInterrupted = 0x20;  // FREAK_L bit 5: the PC sent while it sent
inline constexpr uint8_t kLedSetError = 0x04;          // FREAK_L bit 2: an LED byte did not come
inline constexpr uint8_t kKeyboardResend = 0x01;       // FREAK_L bit 0: the keyboard answered FE
inline constexpr uint8_t kComputerResend = 0x20;       // FREAK_H bit 5: the PC sent FE
inline constexpr uint8_t kCommandError = 0x10;         // FREAK_H bit 4: a command left unfinished
inline constexpr uint8_t kSentToKeyboard = 0x08;       // FREAK_H bit 3: a byte passed to keyboard
inline constexpr uint8_t kNullKeyInput = 0x01;         // FREAK_H bit 0: an input with key code 0
inline constexpr uint8_t kKeyoutOverflow = 0x40;       // FREAK_H bit 6: output to the PC was lost
}  // namespace qxsim
