// The QX's conversation read from the line alone gives each byte the meaning the trace gives it.
#include "qxsim/model/conversation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "bench.h"
#include "qxsim/model/registers.h"

namespace qxsim::test {
namespace {

// The trace's bytes as a reader of the line hears them, without the events.
std::string heard(const Trace& trace) {
  Conversation conversation;
  std::vector<TraceLine> lines;
  for (const TraceLine& line : trace.lines()) {
    // A '*' line is an event such as a fault switched on, not a byte, so someone listening to the
    // line could not know of it.
    if (line.direction == '*') continue;
    conversation.hear(line.direction, line.byte, line.at, line.drawn);
    // Lines are taken as soon as their meaning is final, while those that depend on later bytes
    // stay inside the Conversation.
    for (TraceLine& settled : conversation.take_settled()) lines.push_back(std::move(settled));
  }
  // Takes the lines still waiting for more bytes when the trace ends; without this they would be
  // missing from the comparison.
  for (TraceLine& settled : conversation.take_all()) lines.push_back(std::move(settled));
  return format_trace(lines, true);
}

std::string bytes_of(const Trace& trace) {
  std::vector<TraceLine> bytes;
  for (const TraceLine& line : trace.lines())
    if (line.direction != '*') bytes.push_back(line);
  // Formatted with the same flag as in heard, since the two strings are compared whole.
  return format_trace(bytes, true);
}

struct Exchange {
  std::string name;
  // Need not run the line dry at its end, because the test does so. An exchange calls run itself
  // where a reply or a key must be finished before the next step.
  std::function<void(Bench&)> run;
  Options options = {};
};

class FromTheLine : public ::testing::TestWithParam<Exchange> {};

// The same bytes are explained twice: by the device, which knows its own state, and by a
// Conversation given what the line shows. A wrong meaning, a lost line or a changed order makes
// the strings differ.
TEST_P(FromTheLine, MeansWhatTheTraceSays) {
  Bench bench(GetParam().options);
  GetParam().run(bench);
  bench.run();
  EXPECT_EQ(heard(bench.qx.trace()), bytes_of(bench.qx.trace()));
}

// Stores 10 hex in kComStat by an ordinary RAM write. Its users call run before they press a key,
// so the ACKs are out first.
void hex_all(Bench& bench) { bench.send({0xAD, kComStat, 0x01, 0x00}); }

INSTANTIATE_TEST_SUITE_P(
    Conversation, FromTheLine,
    ::testing::Values(
        Exchange{"ram_write_and_read",
                 [](Bench& b) {
                   b.send({0xAD, 29, 0x02, 0x08, 0xAC, 29});
                 }},
        Exchange{"high_ram_write",
                 [](Bench& b) {
                   // The second nibble byte, 1F, counts as F, so RAM 4 + 256 = 260 receives FF.
                   b.send({0xA3, 4, 0x0F, 0x1F});
                 }},
        Exchange{"revision_eeprom_and_inputs",
                 [](Bench& b) {
                   b.send({0xAF});
                   b.run();
                   b.send({0xA2});
                   b.run();
                   b.send({0xA4});
                 }},
        Exchange{"replies_in_capitals",
                 [](Bench& b) {
                   b.send({0xAC, 12, 0xAF});
                 },
                 Options{.hex_upper = true}},
        Exchange{"keyboard_commands",
                 [](Bench& b) {
                   b.send({0xED, 0x07, 0xF2, 0xF0, 0x00, 0xEE, 0xFE, 0x99});
                 }},
        Exchange{"keys_passed_on",
                 [](Bench& b) {
                   b.qx.type("aB\n", b.now);
                   b.run();
                   // An extended key's make and break, given as raw codes: E0 comes before both,
                   // and F0 follows it in the break.
                   b.qx.keyboard_send(std::vector<uint8_t>{0xE0, 0x75, 0xE0, 0xF0, 0x75}, b.now);
                 }},
        Exchange{"keys_as_hex_digits",
                 [](Bench& b) {
                   hex_all(b);
                   b.run();
                   b.qx.type("z1", b.now);
                   b.run();
                   b.send({0xAC, kComStat});
                 }},
        Exchange{"keys_as_hex_capitals",
                 [](Bench& b) {
                   hex_all(b);
                   b.run();
                   b.qx.type("Q", b.now);
                 },
                 Options{.hex_upper = true}},
        Exchange{"resend_of_the_qxs_byte",
                 [](Bench& b) {
                   b.send({0xAC, 5, 0xFE});
                 }},
        Exchange{"operand_given_up",
                 [](Bench& b) {
                   b.send({0xAD, 29});
                   // Longer than the QX waits for an operand, so the AC that follows starts a new
                   // command instead of serving as a nibble. The Conversation must tell this from
                   // the arrival times.
                   b.now += 2s;
                   b.send({0xAC, 29});
                 }}),
    [](const auto& info) { return info.param.name; });

TEST(Conversation, HoldsARamReadUntilItsReplyIsTyped) {
  Bench bench;
  bench.send({0xAC, 29});
  Conversation conversation;
  std::size_t settled = 0;
  for (const TraceLine& line : bench.qx.trace().lines()) {
    conversation.hear(line.direction, line.byte, line.at);
    settled += conversation.take_settled().size();
  }
  EXPECT_EQ(settled, 2u);  // the command and its ACK; the address waits for "32"
  bench.run();
  for (const TraceLine& line : bench.qx.trace().from(4)) {
    conversation.hear(line.direction, line.byte, line.at);
    for (const TraceLine& out : conversation.take_settled())
      if (out.byte == 29) {
        EXPECT_EQ(out.meaning, "address 29: RAM 29 holds 50");
      }
  }
}

TEST(Conversation, NamesTheFaultsOfAFrame) {
  Conversation conversation;
  conversation.hear('>', 0xAF, Micros{0}, waveform::Faults{} | waveform::Fault::no_ack);
  // Only 4 of the 11 bits of a PS/2 frame arrived, so the line reports the cut and gives the byte
  // no meaning.
  conversation.hear_cut('<', 0x05, Micros{2000}, 4, 11);
  auto lines = conversation.take_all();
  EXPECT_EQ(format_trace(lines),
            "> AF revision read (no ACK)\n< 05 4 of 11 bits (frame cut short)\n");
}

}  // namespace
}  // namespace qxsim::test
