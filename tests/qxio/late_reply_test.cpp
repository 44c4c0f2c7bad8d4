// A QX that stands still for a while (or a line that holds its bytes) answers every read it was
// sent once it runs again, in order. Those late answers must never pass for the reply to a later
// read: a value is taken only from the reply to its own request.
#include <gtest/gtest.h>

#include <string>

#include "bench_fixture.h"
#include "qxio/qxio.h"

namespace qxio_test {
namespace {

// MEMVIEW's time limit for each reply character.
constexpr int16_t kLimit = 50;

struct StallCase {
  const char* name;
  Micros after_address;  // the stall starts this long after the first read's address went out
  Micros length;
};

class LateReplies : public Bench, public ::testing::WithParamInterface<StallCase> {
 protected:
  LateReplies() {
    bench.qx().poke(29, 0x3F, bench.now());
    bench.qx().poke(30, 0x80, bench.now());
    bench.qx().poke(31, 0x07, bench.now());
    IOquiet = 1;
    bench.on_sent([this](uint8_t byte) {
      if (stalled_ || byte != 29) return;
      stalled_ = true;
      bench.qx_stalls(bench.now() + GetParam().after_address,
                      bench.now() + GetParam().after_address + GetParam().length);
    });
  }

  bool stalled_ = false;
};

// Each read either fails or gives the byte at its own address, never another's.
TEST_P(LateReplies, AreNeverTakenForTheNextRead) {
  const int16_t expected[] = {0x3F, 0x80, 0x07};
  for (int16_t address = 29; address <= 31; ++address) {
    int16_t value = read_ram(static_cast<char>(address), kLimit);
    if (value >= 0) {
      EXPECT_EQ(value, expected[address - 29]) << "RAM " << address;
    }
  }
  // Once the QX runs again, the line settles: the last read has its own value.
  EXPECT_EQ(read_ram(31, kLimit), 0x07);
}

INSTANTIATE_TEST_SUITE_P(
    Stalls, LateReplies,
    ::testing::Values(
        // answered during the second attempt: all three attempts' replies come, one after another
        StallCase{"BeforeTheReplyForASecond", 0ms, 1000ms},
        StallCase{"BeforeTheReplyForTwoSeconds", 0ms, 2000ms},
        // the first digit is in, the second comes only once the QX runs again
        StallCase{"BetweenTheDigitsForASecond", 6ms, 1000ms},
        StallCase{"BetweenTheDigitsForTwoSeconds", 6ms, 2000ms},
        // the first read fails in full; the next one is sent while the QX still stands
        StallCase{"LongerThanThreeAttempts", 0ms, 3500ms}),
    [](const auto& info) { return std::string(info.param.name); });

// A reply that was lost, not late, costs no more than the attempt it was lost in.
TEST_F(Bench, ALostReplyStillLeavesTheRetryItsOwnReply) {
  answer_reads({"", "3f"});
  IOquiet = 1;
  EXPECT_EQ(read_ram(29, 10), 0x3F);
  answer_reads({"3", "80"});
  EXPECT_EQ(read_ram(30, 10), 0x80);
}

// A QX that answers no read may have been left out of normal operation by a program killed before
// it could put it back: the user is told so once, on standard error, with what puts it back.
TEST_F(Bench, ReadsNoQxAnswersTellOnceWhatItMayBeLeftIn) {
  answer_reads({});
  testing::internal::CaptureStderr();
  EXPECT_EQ(read_ram(29, 10), -1);
  EXPECT_EQ(read_ram(30, 10), -1);
  std::string told = testing::internal::GetCapturedStderr();
  EXPECT_NE(
      told.find("the QX did not answer; if one is on the line, it may be left with its output "
                "to the computer off or in ASCII mode (COM STAT, RAM 16), or with a command "
                "half sent: 'mempoke 16 0' restores normal operation\n"),
      std::string::npos);
  EXPECT_EQ(told.find("did not answer", told.find("did not answer") + 1), std::string::npos);
}

TEST_F(Bench, ReadsNoQxAnswersUnderQqTellNothing) {
  answer_reads({});
  IOquiet = 1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(read_ram(29, 10), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace qxio_test
