// The events the QX records in its error-flag registers, FREAK_L (12) and FREAK_H (13), and the
// resend request that sets one of them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "bench.h"

namespace qxsim::test {
namespace {

// Makes one thing happen to a fresh Bench, runs the line dry and compares both flag registers
// whole, so a flag set by mistake fails as surely as a missing one. The Resend tests then follow
// what FE brings back. The answer comes from whichever sent last, the QX or the keyboard behind
// it, so they first set up that last sender. They call forget just before FE, which leaves the
// repeated byte alone in bytes.
struct EventCase {
  std::string name;
  std::function<void(Bench&)> happen;
  uint8_t freak_l;
  uint8_t freak_h;
};

class Events : public ::testing::TestWithParam<EventCase> {};

TEST_P(Events, SetTheirFlagsAndNoOthers) {
  Bench bench;
  GetParam().happen(bench);
  bench.run();
  EXPECT_EQ(bench.qx.peek(12), GetParam().freak_l);
  EXPECT_EQ(bench.qx.peek(13), GetParam().freak_h);
}

INSTANTIATE_TEST_SUITE_P(Qx, Events,
                         ::testing::Values(EventCase{"QxCommandsWaitedForRecordNothing",
                                                     [](Bench& b) {
                                                       b.send({0xAD, 0x1D, 0x03, 0x02, 0xAC, 0x1D});
                                                       // Lets the reply to AC finish before AF is sent; an
                                                       // AF sent into the reply would set 20 in FREAK_L, as
                                                       // the last case shows.
                                                       b.run();
                                                       b.send({0xAF});
                                                     },
                                                     0x00, 0x00},
                                           EventCase{"ResendFromTheComputer",
                                                     [](Bench& b) {
                                                       // The QX sent last and answers the FE itself, so
                                                       // FREAK_H gets 20 without the 08 of a byte passed
                                                       // on.
                                                       b.send({0xAC, 0x05, 0xFE});
                                                     },
                                                     0x00, 0x20},
                                           EventCase{"KeyboardCommandPassedOn",
                                                     [](Bench& b) {
                                                       b.send({0xED, 0x07});
                                                     },
                                                     0x00, 0x08},
                                           EventCase{"ResendPassedOnToTheKeyboard",
                                                     [](Bench& b) {
                                                       // EE makes the keyboard the last sender, so FE is
                                                       // passed on too: 20 for the resend and 08 for
                                                       // passing on make 28.
                                                       b.send({0xEE, 0xFE});
                                                     },
                                                     0x00, 0x28},
                                           EventCase{"CommandInPlaceOfTheLedByte",
                                                     [](Bench& b) {
                                                       // F4 is a command where the LED byte was due, which
                                                       // adds 04 in FREAK_L to the 08 of passing on.
                                                       b.send({0xED, 0xF4});
                                                     },
                                                     0x04, 0x08},
                                           EventCase{"LedByteThatNeverCame",
                                                     [](Bench& b) {
                                                       b.send({0xED});
                                                       b.now += 2s;
                                                       // After the wait AC is a QX command again; sent in
                                                       // time it would have been taken as the LED byte.
                                                       b.send({0xAC, 0x1D});
                                                     },
                                                     0x04, 0x08},
                                           EventCase{"KeyboardAsksForAResend",
                                                     [](Bench& b) { b.send({0x33}); }, 0x01, 0x08},
                                           EventCase{"ComputerSendsWhileTheQxTypes",
                                                     [](Bench& b) {
                                                       b.send({0xAC, 0x1D});
                                                       b.run(b.now + 2ms);  // into the reply
                                                       b.send({0xAF});
                                                     },
                                                     0x20, 0x00}),
                         [](const auto& info) { return info.param.name; });

TEST(Resend, AfterAnAckTheQxSendsTheAckAgain) {
  Bench bench;
  bench.send({0xAD, 0x1D, 0x03, 0x02});
  bench.forget();
  bench.send({0xFE});
  bench.run();
  // The last byte sent was the ACK of 02, and the answer is that one FA: the FE gets no ACK of its
  // own besides.
  EXPECT_EQ(bench.bytes(), (std::vector<uint8_t>{0xFA}));
  EXPECT_EQ(bench.qx.peek(29), 50);
}

TEST(Resend, AfterAReplyTheQxSendsItsLastByteAgainNotTheKeyboards) {
  Bench bench;
  // The reply is then "4c", whose last key is c, so the last byte on the line is the 21 of its
  // break.
  bench.qx.poke(7, 0x4C, bench.now);
  bench.send({0xAC, 0x07});
  bench.run();
  bench.forget();
  bench.send({0xFE});
  bench.run();
  EXPECT_EQ(bench.bytes(), (std::vector<uint8_t>{0x21}));  // 'c' released: F0 21
  EXPECT_THAT(bench.qx.trace().lines().back().meaning, ::testing::HasSubstr("resent"));
}

TEST(Resend, AfterAKeyFromTheKeyboardGoesToTheKeyboard) {
  Bench bench;
  bench.send({0xAC, 0x07});
  bench.run();
  // Both have now sent something, first the QX its reply and then the keyboard its key, so this
  // shows that the later one decides.
  bench.qx.type("q", bench.now);
  bench.run();
  bench.forget();
  bench.send({0xFE});
  bench.run();
  EXPECT_EQ(bench.bytes(), (std::vector<uint8_t>{0x15}));  // Q's code, from the keyboard
}

}  // namespace
}  // namespace qxsim::test
