// The common switches and the library globals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qxio/qxio.h"
#include "tests/support/case_name.h"

namespace {

// Takes the list by value because argv needs writable strings. The pointers stay valid since args
// is not changed once they are gathered, and the closing null is left out of the count, as main()
// would have it.
void apply(std::vector<std::string> args) {
  args.insert(args.begin(), "prog");
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  set_io_parameters(static_cast<int>(args.size()), argv.data());
}

struct SwitchCase {
  std::vector<std::string> args;
  int16_t verbose, IOverbose, quiet, IOquiet, ack_time_limit;
};

class Switches : public ::testing::TestWithParam<SwitchCase> {
 protected:
  // The globals outlive each test, and switches add to what is already there, so every case must
  // start from the reset values.
  void SetUp() override { reset_io_globals(); }
};

TEST_P(Switches, SetTheGlobals) {
  const SwitchCase& c = GetParam();
  apply(c.args);
  EXPECT_EQ(verbose, c.verbose);
  EXPECT_EQ(IOverbose, c.IOverbose);
  EXPECT_EQ(quiet, c.quiet);
  EXPECT_EQ(IOquiet, c.IOquiet);
  EXPECT_EQ(ack_time_limit, c.ack_time_limit);
}

// One argument adds at most 1 to each counter: the first letter raises verbose or quiet, and the
// same letter again raises IOverbose or IOquiet. So "-vvv" gives 1 and 1, and "-v -V -vv" gives 3
// and 1. A different second letter is ignored, as in "-vq". For "-a" the last digit wins, and
// without a digit the limit stays as it was.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, Switches,
    ::testing::Values(SwitchCase{{}, 0, 0, 0, 0, 6}, SwitchCase{{"-v"}, 1, 0, 0, 0, 6},
                      SwitchCase{{"-V"}, 1, 0, 0, 0, 6}, SwitchCase{{"-vV"}, 1, 1, 0, 0, 6},
                      SwitchCase{{"-vvv"}, 1, 1, 0, 0, 6},
                      SwitchCase{{"-v", "-V", "-vv"}, 3, 1, 0, 0, 6},
                      SwitchCase{{"-q"}, 0, 0, 1, 0, 6}, SwitchCase{{"-Qq"}, 0, 0, 1, 1, 6},
                      SwitchCase{{"-qq", "-qq"}, 0, 0, 2, 2, 6}, SwitchCase{{"-a3"}, 0, 0, 0, 0, 3},
                      SwitchCase{{"-A9"}, 0, 0, 0, 0, 9}, SwitchCase{{"-a0"}, 0, 0, 0, 0, 0},
                      SwitchCase{{"-a2", "-a7"}, 0, 0, 0, 0, 7}, SwitchCase{{"-a"}, 0, 0, 0, 0, 6},
                      SwitchCase{{"-ax"}, 0, 0, 0, 0, 6},
                      // bit 5 of the digit is not set: 0x13 is no digit, though 0x33 is '3'
                      SwitchCase{{"-a\x13"}, 0, 0, 0, 0, 6},
                      // not switches, or switches of no meaning to the library
                      SwitchCase{{"v", "5", "-", "--v", "-x", "-w"}, 0, 0, 0, 0, 6},
                      SwitchCase{{"-vq", "-qv", "-av"}, 1, 0, 1, 0, 6}),
    [](const auto& info) { return qxtest::words_name(info.param.args); });

TEST(SwitchArguments, StayAsTheyWere) {
  std::string a = "-vv", b = "5", c = "-a3";
  // The first two entries share one buffer, so a write through either of them would show in
  // argv[1].
  char* argv[] = {a.data(), a.data(), b.data(), c.data(), nullptr};
  set_io_parameters(4, argv);
  EXPECT_STREQ(argv[1], "-vv");
  EXPECT_STREQ(argv[2], "5");
  EXPECT_STREQ(argv[3], "-a3");
}

TEST(Globals, ResetPutsEveryOneBackToItsStartValue) {
  // Every global is first moved off its start value; one that was already there would pass even if
  // the reset forgot it.
  verbose = quiet = IOverbose = IOquiet = 3;
  EEPROM[0] = EEPROM[63] = 0x55;
  ack_time_limit = 0;
  Wait_more4ready = 1000;
  std::strcpy(IOrevision, "X");
  std::strcpy(QXrevision, "40V1.03");
  QXsoftware = 103;
  num_of_inputs = 40;
  reset_io_globals();
  EXPECT_EQ(verbose, 0);
  EXPECT_EQ(quiet, 0);
  EXPECT_EQ(IOverbose, 0);
  EXPECT_EQ(IOquiet, 0);
  // The loop covers the whole array, though only its first and last elements were changed above.
  for (int16_t byte : EEPROM) EXPECT_EQ(byte, 0);
  EXPECT_EQ(ack_time_limit, 6);
  EXPECT_EQ(Wait_more4ready, 0u);
  EXPECT_STREQ(QXrevision, "00V0.00");
  EXPECT_EQ(QXsoftware, 0);
  EXPECT_EQ(num_of_inputs, 0);
#ifdef QXIO_NO_HIGH_RAM
  EXPECT_STREQ(IOrevision, "V1.22");
#else
  EXPECT_STREQ(IOrevision, "V2.00");
#endif
}

}  // namespace
