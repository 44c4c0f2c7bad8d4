// What the simulator makes of what clients send it: commands checked where they run, garbage
// dropped without harm to anyone else.
#include <unistd.h>

#include "fixture.h"
#include "tests/support/case_name.h"

namespace qxsim_test {
namespace {

// One request as it goes over the socket, and the whole JSON answer it must get, compared for
// equality and not just for its error text.
struct BadCommand {
  std::string command;
  std::vector<std::string> args;
  nlohmann::json answer;
};

class CommandCheck : public Daemon, public ::testing::WithParamInterface<BadCommand> {};

// The socket may bring what no qxsim command line would send.
TEST_P(CommandCheck, IsRefusedWithAReason) {
  ASSERT_TRUE(start());
  EXPECT_EQ(control(GetParam().command, GetParam().args), GetParam().answer);
  // Address 0 is where a bad poke would land if addresses wrapped at 512: 512 would become 0, and
  // the third value from 510 (510, 511, 512) would too. It must still read 0, which also shows
  // that the simulator goes on serving.
  EXPECT_EQ(control("peek", {"0", "1"}), done("0 0\n"));
}

// The cases cover an unknown name, an address past the end, a run of values that starts in range
// but ends beyond it, too few and too many arguments, and an input that the default 40-input model
// lacks.
const BadCommand kBadCommands[] = {
    {"frobnicate", {}, refused("unknown command 'frobnicate'")},
    {"poke", {"512", "1"}, refused("poke: address '512' is out of range (0 to 511)")},
    {"poke",
     {"510", "1", "2", "3"},
     refused("poke: 3 values from address 510 run past the last address, 511")},
    {"peek", {}, refused("peek: ADDR is missing (usage: qxsim peek ADDR [COUNT])")},
    {"trace",
     {"now"},
     refused("trace: too many arguments (usage: qxsim trace [--follow] [--since-reset] "
             "[--last N] [--times] [--vcd FILE])")},
    {"input", {"45", "on"}, refused("input 45 is not on this QX: it has inputs 0 to 39")},
};

// The name is built from the command and its arguments because gtest wants unique names and poke
// occurs twice.
INSTANTIATE_TEST_SUITE_P(Requests, CommandCheck, ::testing::ValuesIn(kBadCommands),
                         [](const auto& info) {
                           std::vector<std::string> words{info.param.command};
                           words.insert(words.end(), info.param.args.begin(),
                                        info.param.args.end());
                           return qxtest::words_name(words);
                         });

// Address 31 is set first as a guard: the second poke has two values, so it fills 29 and 30 (0x47
// is 71) and must leave the 7 at 31 alone.
TEST_F(Daemon, PokeSetsEachValueAtTheAddressAfterTheOneBefore) {
  ASSERT_TRUE(start());
  control("poke", {"31", "7"});
  control("poke", {"29", "18", "0x47"});
  EXPECT_EQ(control("peek", {"29", "3"}), done("29 18\n30 71\n31 7\n"));
}

struct Garbage {
  const char* name;
  std::string bytes;
  std::string answered;  // what comes back before the connection closes
};

class GarbageClient : public Daemon, public ::testing::WithParamInterface<Garbage> {};

// The bytes are sent in one go and the client then only listens, so it is the simulator that has
// to close the connection.
TEST_P(GarbageClient, IsDroppedAndTheOthersAreServed) {
  ASSERT_TRUE(start());
  Client bad(socket_);
  bad.send(GetParam().bytes);
  std::string answered;
  EXPECT_TRUE(bad.closed(&answered));
  EXPECT_EQ(answered, GetParam().answered);
  EXPECT_EQ(control("peek", {"29"}), done("29 50\n"));
  line_client();  // the line is free
}

// UnknownFrame is the one case that gets an answer: its first line is a valid request for the
// line, and only the frame of type Z after it is garbage. Its length is given because a string
// built from a plain literal would stop at the zero byte.
const Garbage kGarbage[] = {
    {"NotJson", "hello\n", ""},
    {"NotAnObject", "[1, 2]\n", ""},
    {"LineNotTrue", "{\"line\": 1}\n", ""},
    {"ArgsNotText", "{\"command\": \"peek\", \"args\": [29]}\n", ""},
    {"EndlessRequest", std::string(70 * 1024, 'x'), ""},
    {"UnknownFrame", std::string("{\"line\": true}\nZ\x01\x00", 19), "{\"ok\":true}\n"},
};

INSTANTIATE_TEST_SUITE_P(Requests, GarbageClient, ::testing::ValuesIn(kGarbage),
                         [](const auto& info) { return std::string(info.param.name); });

// The request ends at its newline, so none of the earlier pieces may be answered or dropped as
// garbage. The 1 ms pauses give the simulator time to read them one by one.
TEST_F(Daemon, RequestMayArriveInPieces) {
  ASSERT_TRUE(start());
  Client client(socket_);
  const std::string request = "{\"command\": \"peek\", \"args\": [\"29\"]}\n";
  for (char c : request) {
    client.send(std::string(1, c));
    usleep(1000);
  }
  EXPECT_EQ(client.answer(), done("29 50\n"));
}

}  // namespace
}  // namespace qxsim_test
