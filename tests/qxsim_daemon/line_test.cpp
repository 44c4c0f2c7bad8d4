// The held line: frames in, the QX's bytes out, one holder at a time.
#include <unistd.h>

#include "fixture.h"
#include "tests/support/wait_until.h"

namespace qxsim_test {
namespace {

using Bytes = std::vector<uint8_t>;

TEST_F(Daemon, RamWriteIsAcknowledgedByteByByteAndLands) {
  ASSERT_TRUE(start());
  Client line = line_client();
  for (uint8_t byte : {0xAD, 0x1D, 0x03, 0x02}) line.frame('P', {byte});
  EXPECT_EQ(line.bytes(4), (Bytes{0xFA, 0xFA, 0xFA, 0xFA}));
  EXPECT_EQ(control("peek", {"29"}), done("29 50\n"));
}

struct TypedCase {
  const char* name;
  std::vector<std::string> options;
  Bytes typed;  // after the two ACKs
};

class TypedReply : public Daemon, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedReply, RamReadIsTypedBackAsKeys) {
  ASSERT_TRUE(start(GetParam().options));
  control("poke", {"29", "0x3B"});
  Client line = line_client();
  line.frame('P', {0xAC});
  line.frame('P', {0x1D});
  Bytes expected{0xFA, 0xFA};
  expected.insert(expected.end(), GetParam().typed.begin(), GetParam().typed.end());
  EXPECT_EQ(line.bytes(expected.size()), expected);
}

INSTANTIATE_TEST_SUITE_P(HexCase, TypedReply,
                         ::testing::Values(
                             // '3' then 'b', each pressed and released
                             TypedCase{"LowerByDefault", {}, {0x26, 0xF0, 0x26, 0x32, 0xF0, 0x32}},
                             // '3' then Shift 'B'
                             TypedCase{"UpperAsAsked",
                                       {"--hex-case", "upper"},
                                       {0x26, 0xF0, 0x26, 0x12, 0x32, 0xF0, 0x32, 0xF0, 0x12}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Daemon, ServeOptionsReachTheModel) {
  ASSERT_TRUE(start({"--model", "64", "--firmware", "2.10"}));
  std::string status = control("status").value("output", "");
  EXPECT_TRUE(status.starts_with("model: 64 inputs\nfirmware: 2.10\n")) << status;
  EXPECT_EQ(control("input", {"63", "on"}), done());
}

TEST_F(Daemon, UserKeysPassThroughTheQx) {
  ASSERT_TRUE(start());
  Client line = line_client();
  line.frame('K', {0x1C});
  line.frame('K', {0xF0, 0x1C});
  EXPECT_EQ(line.bytes(3), (Bytes{0x1C, 0xF0, 0x1C}));
}

TEST_F(Daemon, OneProgramHoldsTheLineAtATime) {
  ASSERT_TRUE(start());
  {
    Client holder = line_client();
    Client second(socket_);
    second.send(kHello);
    nlohmann::json busy = refused("busy");
    busy["holder"] = "a program (pid " + std::to_string(getpid()) + ")";
    EXPECT_EQ(second.answer(), busy);
    EXPECT_TRUE(second.closed());
    // Control commands are served meanwhile, and the holder keeps its line.
    EXPECT_EQ(control("peek", {"29"}), done("29 50\n"));
    holder.frame('P', {0xAD});
    EXPECT_EQ(holder.bytes(1), Bytes{0xFA});
  }
  // Once the holder has gone the line is free again.
  EXPECT_TRUE(qxtest::wait_until([&] {
    Client next(socket_);
    next.send(kHello);
    return next.answer() == kLineHeld;
  }));
}

// Programs that ask to wait get the line in the order they asked, each once the one before has
// gone; the one it passes to is told a COM STAT the one before left set, and who set it.
TEST_F(Daemon, WaitingProgramsGetTheLineInTurn) {
  ASSERT_TRUE(start());
  const std::string self = " (pid " + std::to_string(getpid()) + ")";
  auto holder = std::make_unique<Client>(socket_);
  holder->send("{\"line\": true, \"program\": \"codeshow\"}\n");
  ASSERT_EQ(holder->answer(), kLineHeld);
  std::vector<std::unique_ptr<Client>> waiting;
  for (const char* program : {"memview", "mempoke"}) {
    waiting.push_back(std::make_unique<Client>(socket_));
    waiting.back()->send(std::string("{\"line\": true, \"wait\": true, \"program\": \"") + program +
                         "\"}\n");
    EXPECT_EQ(waiting.back()->answer(),
              (nlohmann::json{{"ok", true}, {"queued", true}, {"holder", "codeshow" + self}}));
  }
  // codeshow puts the QX into ASCII mode (COM STAT 16) and is killed.
  holder->frame('P', {0xAD, 0x10, 0x01, 0x00});
  EXPECT_EQ(holder->bytes(4), (Bytes{0xFA, 0xFA, 0xFA, 0xFA}));
  holder.reset();
  nlohmann::json answer = waiting[0]->answer();
  EXPECT_EQ(answer.value("ok", false), true);
  EXPECT_EQ(answer.value("left", ""),
            "COM STAT 10 (HEXALL: key codes typed as hex digits), set by codeshow" + self);
  EXPECT_TRUE(waiting[1]->open_now());
  waiting[0].reset();
  EXPECT_EQ(waiting[1]->answer().value("ok", false), true);
  EXPECT_EQ(control("status").value("output", "").find("COM STAT set by: codeshow" + self) !=
                std::string::npos,
            true);
}

TEST_F(Daemon, WhatTheQxSendsWithNobodyOnTheLineIsLost) {
  ASSERT_TRUE(start());
  control("type", {"a"});
  EXPECT_TRUE(qxtest::wait_until([&] {
    return control("trace").value("output", "").find("< 1C key A break") != std::string::npos;
  }));
  // Kept for the next program, the bytes would go to it as soon as it has the line.
  Client line = line_client();
  EXPECT_TRUE(line.bytes(1, 50).empty());
  EXPECT_NE(control("trace").value("output", "").find("< 1C"), std::string::npos);
}

}  // namespace
}  // namespace qxsim_test
