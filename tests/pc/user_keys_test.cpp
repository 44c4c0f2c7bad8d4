#include "pc/user_keys.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/case_name.h"

namespace {

using Actions = std::vector<std::vector<uint8_t>>;

struct Typed {
  std::string typed;
  Actions actions;
};

class UserKeysDecode : public testing::TestWithParam<Typed> {};

TEST_P(UserKeysDecode, TerminalInputBecomesKeyActions) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pc::UserKeys keys(fds[0]);
  ASSERT_EQ(write(fds[1], GetParam().typed.data(), GetParam().typed.size()),
            static_cast<ssize_t>(GetParam().typed.size()));
  EXPECT_EQ(keys.take(), GetParam().actions);
  close(fds[1]);
  EXPECT_TRUE(keys.take().empty());
  EXPECT_EQ(keys.fd(), -1);  // the end of the input ends that source
  close(fds[0]);
}

INSTANTIATE_TEST_SUITE_P(Keys, UserKeysDecode,
                         testing::Values(Typed{"a", {{0x1C}, {0xF0, 0x1C}}},
                                         Typed{"A", {{0x12, 0x1C}, {0xF0, 0x1C, 0xF0, 0x12}}},
                                         Typed{"\r", {{0x5A}, {0xF0, 0x5A}}},
                                         Typed{"\x1b", {{0x76}, {0xF0, 0x76}}},
                                         Typed{"\x7f", {{0x66}, {0xF0, 0x66}}},
                                         Typed{"\x03", {{0x14, 0x21}, {0xF0, 0x21, 0xF0, 0x14}}},
                                         Typed{"\x1b[A", {{0xE0, 0x75}, {0xE0, 0xF0, 0x75}}},
                                         Typed{"\x1b[3~", {{0xE0, 0x71}, {0xE0, 0xF0, 0x71}}},
                                         Typed{"\x1bOP", {{0x05}, {0xF0, 0x05}}}),
                         [](const auto& info) { return qxtest::case_name(info.param.typed); });

}  // namespace
