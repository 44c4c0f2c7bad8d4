// Faults switched on through qxsim fault, as the program on the line meets them.
#include <unistd.h>

#include "fixture.h"

namespace qxsim_test {
namespace {

using Bytes = std::vector<uint8_t>;

// The fault acts only when a byte arrives: the client still gets the line, and its first frame
// brings the hang-up in place of FA.
TEST_F(Daemon, HangUpDropsTheLineAtItsNextByteUntilSwitchedOff) {
  ASSERT_TRUE(start());
  EXPECT_EQ(control("fault", {"hang-up", "on"}), done());
  {
    Client line = line_client();
    line.frame('P', {0xAD});
    std::string seen;
    EXPECT_TRUE(line.closed(&seen));
    EXPECT_EQ(seen, "");  // not even an ACK
  }
  // Switching the fault off does not bring the dropped connection back, so the same byte goes out
  // again on a new one.
  EXPECT_EQ(control("fault", {"hang-up", "off"}), done());
  Client line = line_client();
  line.frame('P', {0xAD});
  EXPECT_EQ(line.bytes(1), Bytes{0xFA});
  std::string trace = control("trace").value("output", "");
  EXPECT_NE(trace.find("> AD not taken: the line hangs up (hang-up fault)\n"), std::string::npos)
      << trace;
}

TEST_F(Daemon, StatusShowsEveryFaultThatIsOn) {
  ASSERT_TRUE(start());
  // The rate is a percentage, so 10 and 7 show up in the status as "garble 10% seed 7".
  EXPECT_EQ(control("fault", {"garble", "on", "10", "7"}), done());
  EXPECT_EQ(control("fault", {"stuck-shift", "on"}), done());
  EXPECT_EQ(control("fault", {"silent", "on"}), done());
  std::string status = control("status").value("output", "");
  // stuck-shift was switched on before silent yet is listed after it, so the list does not follow
  // the order of switching.
  EXPECT_NE(status.find("\nfault: silent, garble 10% seed 7, stuck-shift\n"), std::string::npos)
      << status;
  EXPECT_EQ(control("fault", {"drop-ack", "off", "10"}),
            refused("fault: only 'garble on' takes a RATE and a SEED"));
}

}  // namespace
}  // namespace qxsim_test
