// The QX's state as the simulator shows it: start values, status, reset.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bench.h"
#include "ps2/ps2.h"
#include "qxsim/model/power_on.h"

namespace qxsim::test {
namespace {

using ::testing::IsEmpty;

TEST(StartEeprom, EachInputTypesTheKeyItIsNamedFor) {
  Device qx;
  for (int i = 0; i < kEepromSize; ++i) {
    const InputKey& entry = kStartEeprom[i];
    const ps2::Key* key = ps2::key_by_name(entry.name);
    ASSERT_NE(key, nullptr) << entry.name;
    // Bit 7 of the EEPROM byte stands for the E0 prefix: Up, E0 75, is held as 0xF5.
    EXPECT_EQ(entry.code, key->set2 | (key->extended ? 0x80 : 0)) << entry.name;
    // A plain code from 0x80 up has bit 7 set already and would look extended: 0x83 would read as
    // E0 03.
    EXPECT_FALSE(!key->extended && key->set2 >= 0x80) << entry.name << " cannot be held";
    EXPECT_EQ(qx.eeprom(i), entry.code);
  }
}

// Bit 3 of port A drives AUX1 high and bit 4 puts AUX2 in high impedance; the 4 in each value is
// the start value. So 20 = 4 + 16 changes AUX2 alone, and 28 = 4 + 8 + 16 changes both.
struct AuxCase {
  uint8_t port_a;
  bool aux1_high;
  bool aux2_hi_z;
};

class Aux : public ::testing::TestWithParam<AuxCase> {};

TEST_P(Aux, PortABitsDriveThePins) {
  Bench bench;
  uint8_t value = GetParam().port_a;
  bench.send({0xAD, 5, static_cast<uint8_t>(value >> 4), static_cast<uint8_t>(value & 0x0F)});
  Status status = bench.qx.status();
  EXPECT_EQ(status.aux1_high, GetParam().aux1_high);
  EXPECT_EQ(status.aux2_hi_z, GetParam().aux2_hi_z);
}

INSTANTIATE_TEST_SUITE_P(State, Aux,
                         ::testing::Values(AuxCase{4, false, false}, AuxCase{12, true, false},
                                           AuxCase{20, false, true}, AuxCase{28, true, true}),
                         [](const auto& info) {
                           return "PortA" + std::to_string(info.param.port_a);
                         });

TEST(Reset, RestoresStartValuesAndKeepsTheEeprom) {
  Bench bench({.model = 64, .firmware = "1.10"});
  Status fresh = bench.qx.status();
  EXPECT_FALSE(fresh.aux1_high || fresh.aux2_hi_z);
  EXPECT_EQ(fresh.com_stat, 0);
  EXPECT_EQ(bench.qx.peek(14), 0x04);  // KEY STAT: keyboard OK

  // 0x1C is 28, which moves both AUX pins. The steps after it change COM STAT, RAM 256 + 7, the
  // LEDs and more, so that the checks below have something to find undone.
  bench.send({0xAD, 5, 0x01, 0x0C});
  bench.send({0xAD, 16, 0x00, 0x04});
  bench.send({0xA3, 7, 0x01, 0x01});
  bench.send({0xED, 0x07});
  bench.send({0xAD});  // half a command
  bench.qx.set_input(50, true, bench.now);
  bench.qx.set_eeprom(9, 0x42);
  bench.qx.set_silent(true);
  bench.qx.type("zz", bench.now);  // still queued

  bench.qx.reset();
  Status status = bench.qx.status();
  EXPECT_EQ(bench.qx.peek(5), 0x04);
  EXPECT_EQ(bench.qx.peek(256 + 7), 0);
  EXPECT_EQ(status.com_stat, 0);
  EXPECT_EQ(status.leds, 0);
  EXPECT_THAT(status.active_inputs, IsEmpty());
  // The trace goes on past the reset, which it marks.
  EXPECT_EQ(bench.qx.trace().lines().back().direction, '*');
  // Lines since the reset begin after its mark; with nothing sent yet, that position is the number
  // of the next line.
  EXPECT_EQ(bench.qx.trace().since_reset(), bench.qx.trace().next());
  EXPECT_EQ(bench.qx.next_due(), std::nullopt);
  EXPECT_EQ(bench.qx.eeprom(9), 0x42);
  EXPECT_EQ(status.model, 64);
  EXPECT_EQ(status.firmware, "1.10");
  EXPECT_TRUE(status.faults.on(Fault::silent));
  // The half-sent command is gone: the next byte starts afresh.
  bench.qx.set_silent(false);
  // With AD still pending, AC would be taken as an address. As a new command it reads RAM 29,
  // whose start value 0x32 is typed.
  bench.send({0xAC, 29});
  bench.run();
  EXPECT_EQ(bench.typed(), "32");
}

}  // namespace
}  // namespace qxsim::test
