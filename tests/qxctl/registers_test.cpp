// info, get, set, dump and flags on the test bench: what they print, the bytes they send, and how
// they fail when the QX does not answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/qxctl/bench.h"

namespace {

using nlohmann::json;
using namespace qxctltest;

// Nothing but RAM reads, each command and address.
bool only_reads(const std::vector<uint8_t>& sent) {
  // A read is a command byte plus an address byte, so an odd count means a command went out
  // without its address. An empty recording passes.
  if (sent.size() % 2 != 0) return false;
  // Stepping by two checks the command positions only. An address may be any value, even 0xAC,
  // without being taken for a command.
  for (std::size_t i = 0; i < sent.size(); i += 2)
    if (sent[i] != 0xAC) return false;
  return true;
}

// The flags cleared: two RAM writes of 0, the last bytes sent.
const std::vector<uint8_t> kFlagsCleared{0xAD, 12, 0, 0, 0xAD, 13, 0, 0};

// The count is clamped to the size, so asking for 8 of 3 recorded bytes gives those 3, and a
// comparison with kFlagsCleared fails instead of starting before begin().
std::vector<uint8_t> last_bytes(const std::vector<uint8_t>& sent, std::size_t count) {
  return {sent.end() - static_cast<std::ptrdiff_t>(std::min(count, sent.size())), sent.end()};
}

TEST(Info, TellsModelFirmwareRevisionAndInputs) {
  qxbench::Harness bench({.qx = {.model = 64, .firmware = "1.07"}});
  const auto text = run_qxctl(bench, {"info"});
  EXPECT_EQ(text.code, 0);
  EXPECT_EQ(text.out, "model     64\nfirmware  1.07\nrevision  64v1.07\ninputs    64\n");
  // The output is compared after parsing, so key order and spacing do not matter but types do:
  // model and inputs must be numbers, firmware and revision strings.
  const auto doc = json::parse(run_qxctl(bench, {"info", "--json"}).out);
  EXPECT_EQ(doc,
            json({{"model", 64}, {"firmware", "1.07"}, {"revision", "64v1.07"}, {"inputs", 64}}));
}

TEST(Info, ASilentQxEndsWith1) {
  qxbench::Harness bench;
  bench.qx().set_silent(true);
  const auto outcome = run_qxctl(bench, {"info"});
  EXPECT_EQ(outcome.code, 1);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err, "qxctl: the QX did not answer the revision read\n");
}

TEST(Get, PrintsAddressNameAndValueInBothBases) {
  qxbench::Harness bench;
  // Only RAM 200 is poked. The 50 expected for RAM 29 is what the bench's QX holds from the start.
  bench.qx().poke(200, 0xA5, bench.now());
  const auto outcome = run_qxctl(bench, {"get", "29", "200"});
  EXPECT_EQ(outcome.code, 0);
  // The first line is cut out so that its two ends can be checked separately, which leaves the
  // padding between name and value open. Addresses are right-aligned to three places, hence the
  // blank before 29 and none before 200.
  const auto first = outcome.out.substr(0, outcome.out.find('\n'));
  EXPECT_TRUE(first.starts_with(" 29  REPEAT DELAY TIME ")) << first;
  EXPECT_TRUE(first.ends_with("  50  0x32")) << first;
  EXPECT_NE(outcome.out.find("\n200  "), std::string::npos);
  EXPECT_TRUE(outcome.out.ends_with(" 165  0xA5\n")) << outcome.out;
  // Each a RAM read: command and address.
  EXPECT_EQ(bench.sent(), (std::vector<uint8_t>{0xAC, 29, 0xAC, 200}));
}

TEST(Get, NumericAndJsonGiveTheValuesForScripts) {
  qxbench::Harness bench;
  // Addresses are taken in either base: 0x10 is RAM 16, which holds 0 here. The values come in the
  // order asked, one a line, in decimal.
  EXPECT_EQ(run_qxctl(bench, {"get", "--numeric", "29", "0x10"}).out, "50\n0\n");
  const auto doc = json::parse(run_qxctl(bench, {"get", "--json", "29", "200"}).out);
  // An address without a name keeps its "name" key with null, so every row has the same three
  // keys.
  EXPECT_EQ(doc, json::parse(R"([{"address":29,"name":"REPEAT DELAY TIME","value":50},
                                 {"address":200,"name":null,"value":0}])"));
}

TEST(Get, ASilentQxIsAskedThreeTimesThenTold) {
  qxbench::Harness bench;
  bench.qx().set_silent(true);
  const auto outcome = run_qxctl(bench, {"get", "29", "30"});
  EXPECT_EQ(outcome.code, 1);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err, "qxctl: the QX did not answer the read of RAM 29\n");
  // All three attempts are for RAM 29. The first address that fails ends the command, so 30 never
  // goes out.
  EXPECT_EQ(bench.sent(), (std::vector<uint8_t>{0xAC, 29, 0xAC, 29, 0xAC, 29}));
}

TEST(Set, WritesLowAndHighRamAndPrintsNothing) {
  qxbench::Harness bench;
  const auto outcome = run_qxctl(bench, {"set", "29=40", "300=7"});
  EXPECT_EQ(outcome.code, 0);
  EXPECT_EQ(outcome.out + outcome.err, "");
  // Data travels as two nibbles, high one first: 40 is 0x28, sent as 2 and 8. Address 300 does not
  // fit in a byte, so it goes out as 300 - 256 = 44 under the command 0xA3 instead of 0xAD.
  EXPECT_EQ(bench.sent(), (std::vector<uint8_t>{0xAD, 29, 2, 8, 0xA3, 44, 0, 7}));
  EXPECT_EQ(bench.qx().peek(29), 40);
  EXPECT_EQ(bench.qx().peek(300), 7);
}

TEST(Set, VerifyReadsEachValueBack) {
  qxbench::Harness bench;
  const auto outcome = run_qxctl(bench, {"set", "--verify", "29=40", "30=9"});
  EXPECT_EQ(outcome.code, 0) << outcome.err;
  // Each read-back directly follows its own write, before the next register is written.
  EXPECT_EQ(bench.sent(),
            (std::vector<uint8_t>{0xAD, 29, 2, 8, 0xAC, 29, 0xAD, 30, 0, 9, 0xAC, 30}));
}

TEST(Set, VerifyNamesAValueThatReadsBackOtherwiseAndEndsWith1) {
  qxbench::Harness bench;
  // The QX changes RAM 29 once the write is in, before the read-back.
  bench.on_sent([&](uint8_t) {
    // The first write is four bytes, 0xAD 29 2 8, so the count equals 4 only once, as the low
    // nibble goes out. The read-back then finds 41 where 40 was written.
    if (bench.sent().size() == 4) bench.qx().poke(29, 41, bench.now());
  });
  const auto outcome = run_qxctl(bench, {"set", "--verify", "29=40", "30=9"});
  EXPECT_EQ(outcome.code, 1);
  EXPECT_EQ(outcome.err, "qxctl: RAM 29 reads back 41, not 40\n");
  // A mismatch does not stop the command: the assignment after it is still written, and the exit
  // code tells of the failure at the end.
  EXPECT_EQ(bench.qx().peek(30), 9);
}

TEST(Set, ForceWritesWhatChangesTheOutputMode) {
  qxbench::Harness bench;
  // RAM 16 is the register behind kComStat. Writing 0 there goes through without --force, while 4
  // is sent with it.
  EXPECT_EQ(run_qxctl(bench, {"set", "16=0"}).code, 0);
  EXPECT_EQ(run_qxctl(bench, {"set", "--force", "16=4"}).code, 0);
  EXPECT_EQ(bench.qx().peek(kComStat), 4);
}

TEST(Dump, NamesEveryRegisterAndItsSetBitsAndLeavesTheFlags) {
  qxbench::Harness bench;
  // 0x05 sets two bits, 0x01 and 0x04, so the line checked below also shows how several bit names
  // are joined.
  bench.qx().poke(kFreakL, 0x05, bench.now());
  const auto outcome = run_qxctl(bench, {"dump"});
  EXPECT_EQ(outcome.code, 0);
  EXPECT_NE(outcome.out.find(" 12  FREAK_L "), std::string::npos);
  EXPECT_NE(outcome.out.find("   5  0x05  LED set error, Received Resend request from keyboard\n"),
            std::string::npos)
      << outcome.out;
  EXPECT_NE(outcome.out.find(" 17  SHIFT STAT "), std::string::npos);
  // No key wait, no screen control: every named register up to 221 read, nothing written.
  EXPECT_TRUE(only_reads(bench.sent()));
  EXPECT_EQ(bench.qx().peek(kFreakL), 0x05);
  // Each register gives one line and one read, so newlines and 0xAC bytes must match. This counts
  // addresses too, so it holds only while no dumped register has the address 0xAC (172) and no
  // read is retried.
  EXPECT_EQ(std::count(outcome.out.begin(), outcome.out.end(), '\n'),
            std::count(bench.sent().begin(), bench.sent().end(), uint8_t{0xAC}));
}

TEST(Dump, JsonHoldsTheBitNamesAndClearFlagsClearsAfterTheDump) {
  qxbench::Harness bench;
  bench.qx().poke(kFreakH, 0x10, bench.now());
  const auto outcome = run_qxctl(bench, {"dump", "--json", "--clear-flags"});
  EXPECT_EQ(outcome.code, 0);
  const auto doc = json::parse(outcome.out);
  // Stays null if no row has the address of kFreakH, and the comparison below then fails instead
  // of passing on nothing.
  json freak_h;
  for (const auto& row : doc)
    if (row["address"] == kFreakH) freak_h = row;
  EXPECT_EQ(freak_h, json::parse(R"({"address":13,"name":"FREAK_H","value":16,
                                     "bits":["Command Error detected"]})"));
  // Every register read once, then the flags cleared.
  EXPECT_EQ(bench.sent().size(), 2 * doc.size() + kFlagsCleared.size());
  // The size is fixed above at two bytes for each row plus eight, so with the two clearing writes
  // in the last eight, no register is read after them.
  EXPECT_EQ(last_bytes(bench.sent(), 8), kFlagsCleared);
  EXPECT_EQ(bench.qx().peek(kFreakH), 0);
}

TEST(Dump, AReadThatFailsPrintsNoDumpAndClearsNothing) {
  qxbench::Harness bench;
  bench.on_sent([&](uint8_t) {
    // Ten bytes are five reads of command and address, so the dump breaks off partway. The empty
    // output shows that rows already read are held back until the whole dump has succeeded.
    if (bench.sent().size() == 10) bench.qx().set_silent(true);
  });
  const auto outcome = run_qxctl(bench, {"dump", "--clear-flags"});
  EXPECT_EQ(outcome.code, 1);
  EXPECT_EQ(outcome.out, "");
  // Clearing would put 0xAD on the line, so finding nothing but reads also proves that
  // --clear-flags did nothing.
  EXPECT_TRUE(only_reads(bench.sent()));
}

TEST(Flags, DecodesBothRegistersAndClearsOnlyWhenAsked) {
  qxbench::Harness bench;
  bench.qx().poke(kFreakL, 0x80, bench.now());
  bench.qx().poke(kFreakH, 0x01, bench.now());
  const auto shown = run_qxctl(bench, {"flags"});
  EXPECT_EQ(shown.out,
            "FREAK_L  0x80\n  QX >> KEY time out\n"
            "FREAK_H  0x01\n  Joyinput detected with null key code\n");
  // The first run must leave the flags standing, for the second run below has to find the same
  // values again before it clears them.
  EXPECT_EQ(bench.qx().peek(kFreakL), 0x80);

  const auto doc = json::parse(run_qxctl(bench, {"flags", "--json", "--clear"}).out);
  EXPECT_EQ(doc["FREAK_L"],
            json::parse(R"({"address":12,"value":128,"flags":["QX >> KEY time out"]})"));
  EXPECT_EQ(doc["FREAK_H"]["value"], 1);
  EXPECT_EQ(last_bytes(bench.sent(), 8), kFlagsCleared);
  EXPECT_EQ(bench.qx().peek(kFreakL), 0);
  EXPECT_EQ(bench.qx().peek(kFreakH), 0);
}

}  // namespace
