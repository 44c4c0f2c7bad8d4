// aux and eeprom on the test bench: the AUX pins shown and set as LEVELSET sets them, and the
// EEPROM's key codes with the keys they stand for.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "levelset/levelset.h"
#include "tests/qxctl/bench.h"

namespace {

using nlohmann::json;
using namespace qxctltest;

TEST(Aux, SetsEachLevelWithTheBytesLevelsetSends) {
  for (int level = 0; level <= 3; ++level) {
    SCOPED_TRACE(level);
    std::vector<uint8_t> levelset_sent;
    {
      qxbench::Harness by_levelset;
      by_levelset.run(levelset_main, {"levelset", std::to_string(level)});
      levelset_sent = by_levelset.sent();
    }
    qxbench::Harness bench;
    const auto outcome = run_qxctl(bench, {"aux", std::to_string(level)});
    EXPECT_EQ(outcome.code, 0);
    EXPECT_EQ(outcome.out + outcome.err, "");
    EXPECT_EQ(bench.sent(), levelset_sent);
    EXPECT_EQ(bench.qx().status().aux1_high, (level & 1) != 0);
    EXPECT_EQ(bench.qx().status().aux2_hi_z, (level & 2) != 0);
  }
}

TEST(Aux, ShowsThePinsFromPortA) {
  qxbench::Harness bench;
  bench.qx().poke(kPortA, 0x0C, bench.now());  // LOAD and AUX1
  EXPECT_EQ(run_qxctl(bench, {"aux"}).out, "level  1\nAUX1   high\nAUX2   low\n");
  bench.qx().poke(kPortA, 0x14, bench.now());  // LOAD and AUX2
  EXPECT_EQ(json::parse(run_qxctl(bench, {"aux", "--json"}).out),
            json({{"level", 2}, {"AUX1", "low"}, {"AUX2", "HI-Z"}}));
  EXPECT_EQ(bench.sent(), (std::vector<uint8_t>{0xAC, kPortA, 0xAC, kPortA}));
}

TEST(Aux, ASilentQxEndsWith1) {
  qxbench::Harness bench;
  bench.qx().set_silent(true);
  const auto outcome = run_qxctl(bench, {"aux"});
  EXPECT_EQ(outcome.code, 1);
  EXPECT_EQ(outcome.err, "qxctl: the QX did not answer the read of PORT A (RAM 5)\n");
}

TEST(Eeprom, ListsEachInputsCodeWithItsKey) {
  qxbench::Harness bench;
  bench.qx().set_eeprom(0, 0x1C);
  bench.qx().set_eeprom(1, 0xF5);  // E0 75: Up
  bench.qx().set_eeprom(2, 0x00);  // no key
  const auto outcome = run_qxctl(bench, {"eeprom"});
  EXPECT_EQ(outcome.code, 0);
  EXPECT_TRUE(outcome.out.starts_with(" 0  0x1C  A\n 1  0xF5  Up\n 2  0x00\n")) << outcome.out;
  EXPECT_EQ(std::count(outcome.out.begin(), outcome.out.end(), '\n'), 64);
  const auto doc = json::parse(run_qxctl(bench, {"eeprom", "--json"}).out);
  ASSERT_EQ(doc.size(), 64u);
  EXPECT_EQ(doc[1], json::parse(R"({"input":1,"code":245,"key":"Up"})"));
  EXPECT_EQ(doc[2]["key"], nullptr);
}

TEST(Eeprom, ASilentQxEndsWith1) {
  qxbench::Harness bench;
  bench.qx().set_silent(true);
  EXPECT_EQ(run_qxctl(bench, {"eeprom"}).code, 1);
}

}  // namespace
