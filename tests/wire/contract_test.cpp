// The handshake and the frames, as both ends speak them.
#include "wire/contract.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The builders end a line with a newline but the parsers are given it without one, so this checks
// for the newline as it strips it.
std::string without_newline(std::string line) {
  EXPECT_TRUE(line.ends_with('\n'));
  line.pop_back();
  return line;
}

TEST(Handshake, RequestsAreOneLineEachAndReadBack) {
  auto line = wire::parse_request(without_newline(wire::line_request()));
  ASSERT_TRUE(line);
  EXPECT_TRUE(line->line);

  auto watch = wire::parse_request(without_newline(wire::watch_request()));
  ASSERT_TRUE(watch);
  EXPECT_TRUE(watch->watch);
  // The kinds of request must stay apart: a watcher must not be read as a client asking for the
  // line.
  EXPECT_FALSE(watch->line);

  auto command = wire::parse_request(without_newline(wire::command_request("peek", {"29", "2"})));
  ASSERT_TRUE(command);
  EXPECT_FALSE(command->line);
  EXPECT_EQ(command->command, "peek");
  EXPECT_EQ(command->args, (std::vector<std::string>{"29", "2"}));
}

TEST(Handshake, ArgumentsThatAreNoTextStillMakeAValidRequest) {
  // A user's argument in a foreign encoding must not make the request unreadable.
  std::string request = wire::command_request("peek", {"\xff"});
  auto parsed = wire::parse_request(without_newline(request));
  ASSERT_TRUE(parsed);
  // Only the number of arguments is checked. A lone FF byte is not valid UTF-8, which JSON text
  // needs, so the argument is not expected back unchanged.
  EXPECT_EQ(parsed->args.size(), 1u);
}

// Being valid JSON is not enough: values of the wrong type, a `line` that is false and an object
// that asks for nothing are refused too.
TEST(Handshake, MalformedRequestsAreRefused) {
  for (const char* bad :
       {"", "garbage", "[]", R"({"line": false})", R"({"line": 1})", R"({"watch": 1})",
        R"({"command": 5})", R"({"command": "peek", "args": "29"})",
        R"({"command": "peek", "args": [29]})", R"({})"})
    EXPECT_FALSE(wire::parse_request(bad)) << bad;
}

TEST(Handshake, AnswersReadBack) {
  auto held = wire::parse_answer(without_newline(wire::line_held_answer()));
  ASSERT_TRUE(held);
  EXPECT_TRUE(held->ok);

  auto output = wire::parse_answer(without_newline(wire::output_answer("29: 50\n")));
  ASSERT_TRUE(output);
  EXPECT_TRUE(output->ok);
  EXPECT_EQ(output->output, "29: 50\n");

  // A refusal is still an answer that parses, with ok false and the reason in `error`; only
  // garbled lines give no answer at all.
  auto busy = wire::parse_answer(without_newline(wire::error_answer(wire::kBusy)));
  ASSERT_TRUE(busy);
  EXPECT_FALSE(busy->ok);
  EXPECT_EQ(busy->error, "busy");
}

// Valid JSON fails here as well: ok must be a boolean and be present, and a false one needs its
// error as text.
TEST(Handshake, GarbledAnswersAreNoAnswers) {
  for (const char* bad : {"", "{", "[]", R"({"ok": "yes"})", R"({"ok": false})",
                          R"({"ok": false, "error": 3})", R"({"output": "x"})"})
    EXPECT_FALSE(wire::parse_answer(bad)) << bad;
}

// Each frame is a kind byte, a length byte and at most 255 bytes. So 300 bytes become 255 and 45,
// 304 in all with the two headers, and the second header starts at 2 + 255 = 257. The last byte is
// 299 & 0xFF = 43.
TEST(Frames, LongRunsAreSplitAtTheLengthByteLimit) {
  Bytes run(300);
  for (std::size_t i = 0; i < run.size(); ++i) run[i] = static_cast<uint8_t>(i);
  std::string out;
  wire::append_frames(wire::kFrameKey, run, out);
  ASSERT_EQ(out.size(), 2 + 255 + 2 + 45u);
  EXPECT_EQ(out[0], 'K');
  // Where char is signed, the length 255 would read as -1 without the cast.
  EXPECT_EQ(static_cast<uint8_t>(out[1]), 255);
  EXPECT_EQ(out[257], 'K');
  EXPECT_EQ(static_cast<uint8_t>(out[258]), 45);
  EXPECT_EQ(static_cast<uint8_t>(out.back()), 299 & 0xFF);

  // An empty run adds nothing, not even a frame of length zero.
  std::string none;
  wire::append_frames(wire::kFrameKey, {}, none);
  EXPECT_TRUE(none.empty());
}

TEST(Frames, WholeFramesAreTakenAndAPartialOneWaits) {
  std::string in;
  wire::append_frames(wire::kFramePc, Bytes{0xAD}, in);
  wire::append_frames(wire::kFrameKey, Bytes{0xF0, 0x1C}, in);
  in += std::string{'P', 2, 0x01};  // the second byte is still on its way

  std::vector<std::pair<char, Bytes>> taken;
  auto take = [&](char kind, std::span<const uint8_t> bytes) {
    // A span owns no bytes, so they are copied to be compared after the call.
    taken.emplace_back(kind, Bytes(bytes.begin(), bytes.end()));
  };
  EXPECT_TRUE(wire::take_frames(in, take));
  EXPECT_EQ(taken, (std::vector<std::pair<char, Bytes>>{{'P', {0xAD}}, {'K', {0xF0, 0x1C}}}));
  // Whole frames are removed from the buffer and the partial one stays from its kind byte on, so
  // the caller only has to append what arrives next and call again.
  EXPECT_EQ(in, (std::string{'P', 2, 0x01}));

  in.push_back(0x02);
  EXPECT_TRUE(wire::take_frames(in, take));
  EXPECT_EQ(taken.back(), (std::pair<char, Bytes>{'P', {0x01, 0x02}}));
  EXPECT_TRUE(in.empty());
}

// False means an unknown kind, not an incomplete frame, for which take_frames returns true and
// waits.
TEST(Frames, AnUnknownKindStopsTheLine) {
  std::string in;
  wire::append_frames(wire::kFramePc, Bytes{0xAD}, in);
  in += std::string{'X', 1, 0x00};
  int taken = 0;
  EXPECT_FALSE(wire::take_frames(in, [&](char, std::span<const uint8_t>) { ++taken; }));
  EXPECT_EQ(taken, 1);  // what came before it still counts
}

}  // namespace
