// The clock, the waits, the byte link with its ACK wait, and the reception of typed characters.
#include <gtest/gtest.h>

#include <vector>

#include "bench_fixture.h"
#include "ps2/ps2.h"
#include "qxio/qxio.h"

namespace qxio_test {
namespace {

// Five hundredths before midnight, so the waits of 9, 10 and 20 hundredths below start on one day
// and end on the next, where the count falls from 8639999 back to 0.
constexpr pc::TimeOfDay before_midnight{23, 59, 59, 95};

// ---- The clock and wait.

class Clock : public Bench {
 protected:
  Clock() : Bench(starting_at({12, 34, 56, 78})) {}
};

// The sum is 4320000 + 204000 + 5600 + 78 = 4529678, far beyond what an int16_t holds.
TEST_F(Clock, CountsHundredthsSinceMidnight) {
  EXPECT_EQ(get_time(), 12 * 360000 + 34 * 6000 + 56 * 100 + 78);
}

TEST_F(Clock, WaitLastsItsTimeAndTracesAColon) {
  IOverbose = 1;
  Micros start = bench.now();
  wait(25);
  // 25 hundredths are 250 ms. The clock moves in steps of 10 ms and the wait may begin anywhere
  // within a step, so one step is allowed either way.
  EXPECT_GE(bench.now() - start, 240ms);
  EXPECT_LT(bench.now() - start, 260ms);
  wait(int16_t{0});  // one pass only
  EXPECT_LT(bench.now() - start, 270ms);
  // The colon is traced once a call, not once a pass: the 250 ms wait and the wait of 0 give one
  // each.
  EXPECT_EQ(bench.output(), "::");
}

// Every timed loop keeps counting across midnight.
class AcrossMidnight : public Bench {
 protected:
  AcrossMidnight() : Bench(starting_at(before_midnight)) {}
};

TEST_F(AcrossMidnight, WaitLastsItsFullTime) {
  Micros start = bench.now();
  wait(10);
  EXPECT_GE(bench.now() - start, 90ms);
  EXPECT_LT(bench.now() - start, 110ms);
  EXPECT_LT(get_time(), 10);  // it is the next day
}

TEST_F(AcrossMidnight, GetkeyWaitsItsFullLimit) {
  Micros start = bench.now();
  // A return of 0 means that no character came within the limit.
  EXPECT_EQ(getkey(20), 0);
  EXPECT_GE(bench.now() - start, 190ms);
  EXPECT_LT(bench.now() - start, 210ms);
}

class AcrossMidnightWithNothingOnTheLine : public Bench {
 protected:
  // The base takes a single Setup and is built before the constructor body runs, so a lambda
  // called on the spot joins the two settings, no QX and the late start.
  AcrossMidnightWithNothingOnTheLine()
      : Bench([] {
          auto setup = nothing_on_the_line();
          setup.start = before_midnight;
          return setup;
        }()) {}
};

TEST_F(AcrossMidnightWithNothingOnTheLine, AckWaitLastsItsFullLimit) {
  // 9 differs from the start value 6, so lasting at least 80 ms also shows that the global is what
  // sets the limit.
  ack_time_limit = 9;
  Micros start = bench.now();
  write_port(0x55);
  EXPECT_GE(bench.now() - start, 80ms);
  EXPECT_LT(bench.now() - start, 110ms);
}

// ---- The byte link.

TEST_F(Bench, AByteTheQxAcknowledgesTracesAtHashDollar) {
  // The first two trace characters come with or without an answer. The third tells the outcome:
  // '$' for an ACK, 'X' for none.
  IOverbose = 1;
  Micros start = bench.now();
  write_port(static_cast<char>(0xAD));
  EXPECT_EQ(bench.sent(), std::vector<uint8_t>{0xAD});
  EXPECT_EQ(bench.output(), "@#$");
  EXPECT_LT(bench.now() - start, 20ms);  // the ACK ends the wait
}

class NothingOnTheLine : public Bench {
 protected:
  NothingOnTheLine() : Bench(nothing_on_the_line()) {}
};

// The limit is at its start value of 6 hundredths, so each byte costs about 60 ms. The second byte
// still goes out: a missing ACK is traced but does not stop the link.
TEST_F(NothingOnTheLine, AMissingAckEndsTheWaitAtTheLimitAndTracesX) {
  IOverbose = 1;
  Micros start = bench.now();
  write_port(1);
  write_port(2);
  EXPECT_EQ(bench.sent(), (std::vector<uint8_t>{1, 2}));
  EXPECT_EQ(bench.output(), "@#X@#X");
  EXPECT_GE(bench.now() - start, 2 * 50ms);
  EXPECT_LT(bench.now() - start, 2 * 80ms);
}

TEST_F(NothingOnTheLine, AckLimitZeroDoesNotWait) {
  IOverbose = 1;
  ack_time_limit = 0;
  Micros start = bench.now();
  for (char byte : {1, 2, 3, 4}) write_port(byte);
  EXPECT_EQ(bench.sent().size(), 4u);
  EXPECT_EQ(bench.output(), "@#X@#X@#X@#X");
  // At the start value of 6 the four unanswered bytes would take about 240 ms.
  EXPECT_LT(bench.now() - start, 10ms);
}

// An 'X' says only that no ACK was seen within the limit. With a limit of 0 it appears even with a
// QX on the line.
TEST_F(Bench, AckLimitZeroTracesXEvenWhenTheQxAcknowledges) {
  IOverbose = 1;
  ack_time_limit = 0;
  write_port(static_cast<char>(0xAD));
  EXPECT_EQ(bench.output(), "@#X");
}

// Keeps the keyboard controller's input buffer full until `until`, as a controller that never
// takes the byte it holds.
void jam_controller(qxbench::Harness& bench, Micros until) {
  if (bench.now() >= until) return;
  write_kbc_data(0);
  // Reschedules itself every 500 us until `until`, refilling the buffer each time. `until` is
  // captured by value because this call has returned when the callback runs; `bench` is a
  // reference and must outlive the chain.
  bench.at(bench.now() + 500us, [&bench, until] { jam_controller(bench, until); });
}

struct JamCase {
  const char* name;
  pc::TimeOfDay start;
};

class StuckController : public ::testing::TestWithParam<JamCase> {};

// A controller that never gets ready does not hang the link: after a second the byte goes out, as
// a missing ACK lets the command go on.
TEST_P(StuckController, HoldsAByteForASecondAtMost) {
  auto setup = nothing_on_the_line();
  setup.start = GetParam().start;
  qxbench::Harness bench(setup);
  // This fixture does not derive from Bench, so the globals have to be reset by hand, before the
  // ACK limit is set.
  reset_io_globals();
  // With no ACK wait at all, the second measured below can come only from the wait for the
  // controller, which has a limit of its own.
  ack_time_limit = 0;
  // If 0x55 never goes out, this stays at -1 and the lower bound below fails.
  Micros sent_at{-1};
  bench.on_sent([&](uint8_t byte) {
    if (byte == 0x55) sent_at = bench.now();
  });
  Micros start = bench.now();
  // The jam lasts well beyond the second expected, so the byte goes out because the wait gives up,
  // not because the controller became free.
  jam_controller(bench, start + 5s);
  write_port(0x55);
  EXPECT_GE(sent_at - start, 990ms);
  EXPECT_LE(sent_at - start, 1010ms);
}

// The start at 23:59:59.50 puts midnight halfway through the one-second wait.
INSTANTIATE_TEST_SUITE_P(Starts, StuckController,
                         ::testing::Values(JamCase{"Noon", {12, 0, 0, 0}},
                                           JamCase{"BeforeMidnight", {23, 59, 59, 50}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Typed characters.

TEST_F(Bench, GetkeyZeroStillTakesACharacterThatIsWaiting) {
  bench.qx_types("k");
  // Gives the character time to reach the keyboard buffer, since getkey(0) will not wait for it.
  wait(2);
  EXPECT_EQ(getkey(0), 'k');
  EXPECT_EQ(bench.output(), "");
}

TEST_F(Bench, GetkeyReturnsACharacterAsSoonAsItComes) {
  IOverbose = 1;
  bench.at(bench.now() + 30ms, [this] { bench.qx_types("7"); });
  Micros start = bench.now();
  EXPECT_EQ(getkey(50), '7');
  EXPECT_LT(bench.now() - start, 40ms);
  // " ?" marks the start of the wait and "!" the character received. A timeout has its message in
  // place of the "!".
  EXPECT_EQ(bench.output(), " ?!");
}

TEST_F(Bench, GetkeyTakesTheSecondCodeOfAnExtendedKey) {
  const ps2::Key* up = ps2::key_by_name("Up");
  ASSERT_NE(up, nullptr);
  bench.line_sends(ps2::make_codes(*up));
  // getch() gives an extended key as two codes, a lead code and then the scan code. Returning a
  // lead code of 0 would look like a timeout.
  EXPECT_EQ(getkey(10), static_cast<char>(up->set1));
}

// The QX presses Shift around capitals; a Shift whose release went missing must not turn the
// digits that follow into symbols.
TEST_F(Bench, AHeldShiftIsReleasedBeforeTheNextCharacter) {
  const ps2::Key* shift = ps2::key_by_name("LeftShift");
  ASSERT_NE(shift, nullptr);
  // Only the press of Shift is sent, never its release. With Shift still held, the '5' would
  // arrive as the symbol on its key.
  std::vector<uint8_t> bytes = ps2::make_codes(*shift);
  for (auto part : {ps2::press_codes('5'), ps2::release_codes('5')})
    bytes.insert(bytes.end(), part.begin(), part.end());
  bench.line_sends(bytes);
  EXPECT_EQ(getkey(10), '5');
}

struct TimeoutCase {
  const char* name;
  int16_t IOverbose, IOquiet;
  const char* output;
};

class GetkeyTimeout : public Bench, public ::testing::WithParamInterface<TimeoutCase> {};

TEST_P(GetkeyTimeout, WaitsTheLimitThenReports) {
  IOverbose = GetParam().IOverbose;
  IOquiet = GetParam().IOquiet;
  Micros start = bench.now();
  EXPECT_EQ(getkey(10), 0);
  EXPECT_GE(bench.now() - start, 90ms);
  EXPECT_LT(bench.now() - start, 110ms);
  EXPECT_EQ(bench.output(), GetParam().output);
}

// IOquiet silences the plain message only. With IOverbose set the trace is printed either way, in
// a form without the leading newline and the word "error".
INSTANTIATE_TEST_SUITE_P(Messages, GetkeyTimeout,
                         ::testing::Values(TimeoutCase{"Plain", 0, 0, "\nGetkey Timeout error"},
                                           TimeoutCase{"Quiet", 0, 1, ""},
                                           TimeoutCase{"Trace", 1, 0, " ?Getkey Timeout"},
                                           TimeoutCase{"TraceAndQuiet", 1, 1, " ?Getkey Timeout"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qxio_test
