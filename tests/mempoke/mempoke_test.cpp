// MEMPOKE's command lines: what it prints, its exit code, and the bytes it puts on the line.
#include "mempoke/mempoke.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace {

using Bytes = std::vector<uint8_t>;

const std::string usage =
    "\nSyntax error - \nMEMPOKE program\n\nSyntax is MEMPOKE a1 d1 a2 d2\n"
    "Where a1..an are addresses and\nand d1..dn are data values to be written\n";
const std::string revisions =
    "\nMEMPOKE program revision V2.00a\nQXIO program revision V2.00\nACK time limit is 60 mS";

struct Outcome {
  int exit_code;
  std::string output;
  Bytes sent;
};

Outcome run(const std::vector<std::string>& args) {
  qxbench::Harness bench;
  int exit_code = bench.run(mempoke_main, args);
  return {exit_code, bench.output(), bench.sent()};
}

struct Case {
  const char* name;
  std::vector<std::string> args;
  int exit_code;
  std::string output;
  Bytes sent;
};

class CommandLine : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLine, PrintsExitsAndSends) {
  const Case& c = GetParam();
  Outcome r = run(c.args);
  EXPECT_EQ(r.output, c.output);
  EXPECT_EQ(r.exit_code, c.exit_code);
  EXPECT_EQ(r.sent, c.sent);
  // Exactly the command lines that only show the usage text are run with no line at all.
  qxbench::Harness check;
  const int usage_error =
      check.run([](int argc, char** argv) { return int(mempoke_usage_error(argc, argv)); }, c.args);
  EXPECT_EQ(usage_error == 1, c.output == usage);
}

const Bytes none;

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLine,
    ::testing::Values(
        // too few arguments, switches counted: nothing applied, nothing sent
        Case{"NoArguments", {"mempoke"}, 16, usage, none},
        Case{"OneAddress", {"mempoke", "5"}, 16, usage, none},
        Case{"LoneSwitch", {"mempoke", "-v"}, 16, usage, none},
        Case{"OnePair",
             {"mempoke", "5", "255"},
             0,
             "\nWriting 255 to location 5",
             {0xAD, 0x05, 0x0F, 0x0F}},
        Case{"LeadingZeros",
             {"mempoke", "007", "010"},
             0,
             "\nWriting 10 to location 7",
             {0xAD, 0x07, 0x00, 0x0A}},
        Case{"TwoPairs",
             {"mempoke", "29", "50", "0", "0"},
             0,
             "\nWriting 50 to location 29\nWriting 0 to location 0",
             {0xAD, 0x1D, 0x03, 0x02, 0xAD, 0x00, 0x00, 0x00}},
        // addresses 256 to 511 are high RAM 0 to 255
        Case{"HighRam",
             {"mempoke", "300", "7"},
             0,
             "\nWriting 7 to location 300",
             {0xA3, 0x2C, 0x00, 0x07}},
        Case{"FirstHighRam",
             {"mempoke", "256", "1"},
             0,
             "\nWriting 1 to location 256",
             {0xA3, 0x00, 0x00, 0x01}},
        Case{"LastHighRam",
             {"mempoke", "511", "0"},
             0,
             "\nWriting 0 to location 511",
             {0xA3, 0xFF, 0x00, 0x00}},
        Case{"LastLowRam",
             {"mempoke", "255", "9"},
             0,
             "\nWriting 9 to location 255",
             {0xAD, 0xFF, 0x00, 0x09}},
        // ranges: the address is tested first, and nothing of the pair goes out
        Case{"AddressTooHigh", {"mempoke", "512", "0"}, 16, "\nAddress error", none},
        Case{"DataTooHigh", {"mempoke", "10", "256"}, 16, "\nData error", none},
        Case{"BothTooLong",
             {"mempoke", "1000", "2000"},
             16,
             "\nToo many digits\nToo many digits\nAddress error",
             none},
        Case{"DataTooLong", {"mempoke", "5", "0010"}, 16, "\nToo many digits\nData error", none},
        Case{"AddressTooLongLeadingZero",
             {"mempoke", "0100", "1"},
             16,
             "\nToo many digits\nAddress error",
             none},
        // anything but decimal digits names no location
        Case{"LetterInAddress", {"mempoke", "1a", "2"}, 16, "\nAddress error", none},
        Case{"SwitchAsData", {"mempoke", "5", "-v"}, 16, revisions + "\nData error", none},
        Case{"NegativeData", {"mempoke", "5", "-5"}, 16, "\nData error", none},
        Case{"EmptyAddress", {"mempoke", "", "5"}, 16, "\nAddress error", none},
        Case{"SpaceInData", {"mempoke", "5", " 1"}, 16, "\nData error", none},
        // earlier pairs stay written
        Case{"BadSecondPair",
             {"mempoke", "1", "2", "999", "3"},
             16,
             "\nWriting 2 to location 1\nAddress error",
             {0xAD, 0x01, 0x00, 0x02}},
        // an address with no value after it, where the walk reaches it: the usage text, with
        // nothing written and no switch applied
        Case{"AddressWithoutData", {"mempoke", "1", "2", "3"}, 16, usage, none},
        Case{"SwitchThenAddress", {"mempoke", "-v", "5"}, 16, usage, none},
        Case{"AckSwitchWithASpace", {"mempoke", "-a", "5", "29", "50"}, 16, usage, none},
        // a bad pair before the lone address stops the walk first, as it would with no lone
        // address at all
        Case{"BadPairBeforeALoneAddress",
             {"mempoke", "1", "2", "999", "3", "4"},
             16,
             "\nWriting 2 to location 1\nAddress error",
             {0xAD, 0x01, 0x00, 0x02}},
        Case{"TooLongAddressBeforeALoneAddress",
             {"mempoke", "1000", "2", "5"},
             16,
             "\nToo many digits\nAddress error",
             none},
        Case{"BadDataBeforeALoneAddress", {"mempoke", "5", "256", "7"}, 16, "\nData error", none},
        Case{"SwitchAsDataBeforeALoneAddress",
             {"mempoke", "5", "-v", "7"},
             16,
             revisions + "\nData error",
             none},
        // switches stand wherever an address would
        Case{"TrailingSwitch",
             {"mempoke", "5", "1", "-q"},
             0,
             "\nWriting 1 to location 5",
             {0xAD, 0x05, 0x00, 0x01}},
        Case{"NegativeAddressIsASwitch",
             {"mempoke", "-5", "7", "3"},
             0,
             "\nWriting 3 to location 7",
             {0xAD, 0x07, 0x00, 0x03}},
        Case{"OnlySwitches", {"mempoke", "-q", "-qq"}, 0, "", none},
        Case{"SwitchesEverywhere",
             {"mempoke", "-V", "1", "2", "-Q", "-qq", "3", "4", "-a5"},
             0,
             "\nMEMPOKE program revision V2.00a\nQXIO program revision V2.00"
             "\nACK time limit is 50 mS\nWriting 2 to location 1\nWriting 4 to location 3",
             {0xAD, 0x01, 0x00, 0x02, 0xAD, 0x03, 0x00, 0x04}},
        Case{"AckOff",
             {"mempoke", "-v", "-a0", "5", "1"},
             0,
             "\nMEMPOKE program revision V2.00a\nQXIO program revision V2.00"
             "\nACK time limit is 00 mS\nWriting 1 to location 5",
             {0xAD, 0x05, 0x00, 0x01}},
        Case{"Trace",
             {"mempoke", "-vv", "16", "4"},
             0,
             revisions + "\nWriting 4 to location 16" +
                 "\nWriting 4 into RAM location 16...@#$@#$@#$@#$  Done",
             {0xAD, 0x10, 0x00, 0x04}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Mempoke, WritesLandInTheQx) {
  qxbench::Harness bench;
  EXPECT_EQ(bench.run(mempoke_main, {"mempoke", "29", "50", "300", "7"}), 0);
  EXPECT_EQ(bench.qx().peek(29), 50);
  EXPECT_EQ(bench.qx().peek(300), 7);
  EXPECT_EQ(bench.qx().peek(44), 0);
}

// Without ACK waits the bytes still go out, and a QX that is not there is not noticed.
TEST(Mempoke, NothingOnTheLineStillEndsWithZero) {
  qxbench::Harness::Setup setup;
  setup.qx_present = false;
  qxbench::Harness bench(setup);
  EXPECT_EQ(bench.run(mempoke_main, {"mempoke", "-vv", "16", "4"}), 0);
  EXPECT_EQ(bench.sent(), (Bytes{0xAD, 0x10, 0x00, 0x04}));
  EXPECT_TRUE(bench.output().ends_with("...@#X@#X@#X@#X  Done"));
}

}  // namespace
