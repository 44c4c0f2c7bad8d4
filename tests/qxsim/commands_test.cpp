// The QX's own commands: framing, the effect of writes, the typed replies.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "bench.h"

namespace qxsim::test {
namespace {

using ::testing::ElementsAre;

// Sends QX commands through a Bench and checks both sides of each: the state left in the device,
// read with peek, and the answer on the line, read with typed, bytes and ack_times. The
// parameterised suites pair a case struct with one test body and a list of cases. A write is
// checked straight after send, which waits for the ACKs, but a typed reply comes later and needs
// run before typed is compared. Every test builds its own Bench or Device, so no state passes from
// one to the next.
struct WriteCase {
  std::vector<uint8_t> bytes;
  // Counted as peek counts it: for an A3 write this is the address byte plus 256, so 2C gives 44 +
  // 256 = 300.
  int address;
  uint8_t value;
};

class RamWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(RamWrite, StoresTheValueAndAcknowledgesEveryByte) {
  Bench bench;
  bench.send(GetParam().bytes);
  EXPECT_EQ(bench.qx.peek(GetParam().address), GetParam().value);
  EXPECT_EQ(bench.ack_times().size(), GetParam().bytes.size());
  EXPECT_EQ(bench.typed(), "");
}

// The two operand bytes after the address are the high and the low nibble: 03 02 makes 32 hex,
// which is 50, and 01 00 makes 16.
INSTANTIATE_TEST_SUITE_P(Commands, RamWrite,
                         ::testing::Values(WriteCase{{0xAD, 0x1D, 0x03, 0x02}, 29, 50},
                                           WriteCase{{0xAD, 0x00, 0x0F, 0x0F}, 0, 255},
                                           WriteCase{{0xA3, 0x2C, 0x00, 0x07}, 300, 7},
                                           WriteCase{{0xA3, 0xFF, 0x01, 0x00}, 511, 16},
                                           // a nibble above 0F keeps its low four bits
                                           WriteCase{{0xAD, 0x10, 0x13, 0x24}, 16, 0x34}),
                         [](const auto& info) {
                           // GoogleTest needs unique names within a suite, so two cases must not
                           // share an address unless this name gains something more.
                           return "Address" + std::to_string(info.param.address);
                         });

TEST(RamWrite, HighRamWriteLeavesTheLowByteOfTheSameAddress) {
  Bench bench;
  bench.send({0xA3, 0x1D, 0x0F, 0x00});
  EXPECT_EQ(bench.qx.peek(29 + 256), 0xF0);
  EXPECT_EQ(bench.qx.peek(29), 50);  // start value of REPEAT DELAY TIME
}

TEST(RamRead, TypesTheTwoDigitsHighFirstInLowerCase) {
  Bench bench;
  bench.qx.poke(29, 200, bench.now);
  bench.send({0xAC, 29});
  bench.run();
  EXPECT_EQ(bench.typed(), "c8");
  EXPECT_EQ(bench.ack_times().size(), 2u);
}

TEST(RamRead, TypesCapitalsWithShiftHeldAroundThem) {
  Bench bench({.hex_upper = true});
  // C0 has one letter and one digit: Shift (12, F0 12) must surround the C (21) alone, and the 0
  // (45) goes without it.
  bench.qx.poke(16, 0xC0, bench.now);
  bench.send({0xAC, 16});
  bench.run();
  EXPECT_EQ(bench.typed(), "C0");
  // Shift make and the key's make go as one burst, the key's break and Shift's break as another.
  EXPECT_THAT(bench.bytes(),
              ElementsAre(0xFA, 0xFA, 0x12, 0x21, 0xF0, 0x21, 0xF0, 0x12, 0x45, 0xF0, 0x45));
}

TEST(EepromRead, TypesStartMarkerSixtyFourPairsAndEndMarker) {
  for (int model : {40, 64}) {
    Bench bench({.model = model});
    bench.qx.set_eeprom(0, 0x00);
    bench.qx.set_eeprom(63, 0xAB);
    std::string expected = "X00";
    // Bytes 1 to 62 are compared with what the device itself holds, so the test need not know
    // their start values. Only the two ends are set, to pin the order of the reply.
    for (int i = 1; i < 63; ++i) expected += Typist(false).hex(bench.qx.eeprom(i));
    expected += "abX";
    bench.send({0xA2});
    bench.run();
    EXPECT_EQ(bench.typed(), expected) << "model " << model;
  }
}

TEST(RevisionRead, TypesModelAndFirmware) {
  Options firmware_210;
  firmware_210.model = 64;
  firmware_210.firmware = "2.10";
  const std::pair<Options, std::string> cases[] = {{Options{}, "\\40V1.03/"},
                                                   {firmware_210, "\\64V2.10/"}};
  // The options are fixed when the device is built, so each case needs a new Bench.
  for (const auto& [options, reply] : cases) {
    Bench bench(options);
    bench.send({0xAF});
    bench.run();
    EXPECT_EQ(bench.typed(), reply);
  }
}

TEST(RevisionRead, RejectsOptionsTheQxCannotHave) {
  EXPECT_THROW(Device({.model = 48}), std::invalid_argument);
  EXPECT_THROW(Device({.firmware = "1.0"}), std::invalid_argument);
  // As long as the valid "1.03", so a check of the length alone would let it through.
  EXPECT_THROW(Device({.firmware = "1.0\n"}), std::invalid_argument);
}

TEST(InputStateRead, ReportsEveryInputInactiveByModel) {
  struct Case {
    int model;
    // One hex digit covers four inputs and an inactive input is a 1: 40 inputs give ten f's, 64
    // give sixteen.
    std::string reply;
  } cases[] = {{40, "\\ZffffffffffZ"}, {64, "\\ZffffffffffffffffZ"}};
  for (const auto& c : cases) {
    Bench bench({.model = c.model});
    bench.send({0xA4});
    bench.run();
    EXPECT_EQ(bench.typed(), c.reply);
  }
}

struct InputCase {
  int label;
  std::string reply;  // data bytes of a 64-input QX with that input active alone
};

class InputBits : public ::testing::TestWithParam<InputCase> {};

TEST_P(InputBits, ActiveInputIsAZeroAtItsBitPosition) {
  Bench bench({.model = 64});
  bench.qx.poke(16, 4, bench.now);  // output off: only the reply is typed
  bench.qx.set_input(GetParam().label, true, bench.now);
  bench.send({0xA4});
  bench.run();
  EXPECT_EQ(bench.typed(), "\\Z" + GetParam().reply + "Z");
}

// Input n is in reply byte n / 8, at bit 7 - n % 8: input 39 is bit 0 of byte 4, hence fe there.
// With the pairs swapped, 40 takes bit 6 of byte 5 (bf) and 41 takes bit 7 (7f).
INSTANTIATE_TEST_SUITE_P(
    Commands, InputBits,
    ::testing::Values(InputCase{0, "7fffffffffffffff"}, InputCase{7, "feffffffffffffff"},
                      InputCase{39, "fffffffffeffffff"},
                      // from 40 on each even/odd pair of labels is swapped
                      InputCase{40, "ffffffffffbfffff"}, InputCase{41, "ffffffffff7fffff"},
                      InputCase{62, "fffffffffffffffe"}, InputCase{63, "fffffffffffffffd"}),
    [](const auto& info) { return "Input" + std::to_string(info.param.label); });

TEST(InputStateRead, ReportsSeveralActiveInputsAndForgetsReleasedOnes) {
  Bench bench;
  bench.qx.poke(16, 4, bench.now);
  for (int label : {5, 39, 8}) bench.qx.set_input(label, true, bench.now);
  bench.qx.set_input(8, false, bench.now);
  bench.send({0xA4});
  bench.run();
  // Input 5 clears bit 2 of byte 0 (fb) and input 39 bit 0 of byte 4 (fe). Input 8 was released
  // before the read, so byte 1 is ff again.
  EXPECT_EQ(bench.typed(),
            "\\Zfbfffffffe"
            "Z");
  EXPECT_THAT(bench.qx.status().active_inputs, ElementsAre(5, 39));
}

TEST(Inputs, AFortyInputQxHasNoInputFortyOrAbove) {
  Device forty;
  EXPECT_THROW(forty.set_input(40, true, Micros{0}), std::out_of_range);
  EXPECT_THROW(forty.set_input(-1, true, Micros{0}), std::out_of_range);
  Device sixty_four({.model = 64});
  EXPECT_NO_THROW(sixty_four.set_input(63, true, Micros{0}));
  EXPECT_THROW(sixty_four.set_input(64, true, Micros{0}), std::out_of_range);
}

TEST(DirectAccess, RejectsAddressesOutOfRange) {
  Device qx;
  EXPECT_THROW(qx.peek(512), std::out_of_range);
  EXPECT_THROW(qx.poke(-1, 0, Micros{0}), std::out_of_range);
  EXPECT_THROW(qx.eeprom(64), std::out_of_range);
  EXPECT_THROW(qx.set_eeprom(64, 0), std::out_of_range);
}

TEST(Trace, NamesCommandsOperandsAndReplies) {
  Bench bench;
  bench.send({0xAD, 0x1D, 0x03, 0x02});
  bench.send({0xAC, 0x1D});
  bench.run();
  auto trace = bench.qx.trace().lines();
  std::vector<std::string> lines;
  // The braces in the line below list two characters; parentheses would take the direction as a
  // repeat count.
  for (const auto& t : trace)
    lines.push_back(std::string{t.direction, ' '} + hex_byte(t.byte) + " " + t.meaning);
  // The operand that completes a command carries its effect: nibbles 3 and 2 make 50, and the
  // later read types the same value as '3' and '2'.
  EXPECT_THAT(lines, ElementsAre("> AD RAM write", "< FA ACK", "> 1D address 29", "< FA ACK",
                                 "> 03 high nibble 3", "< FA ACK", "> 02 low nibble 2: RAM 29 = 50",
                                 "< FA ACK", "> AC RAM read", "< FA ACK",
                                 "> 1D address 29: RAM 29 holds 50", "< FA ACK", "< 26 make '3'",
                                 "< F0 break prefix", "< 26 break '3'", "< 1E make '2'",
                                 "< F0 break prefix", "< 1E break '2'"));
}

}  // namespace
}  // namespace qxsim::test
