// A watcher (qxsim panel) is sent a view of the QX at once, again when the QX changes, and not
// otherwise.
#include "fixture.h"
#include "qxsim/view.h"
#include "wire/contract.h"

namespace qxsim_test {
namespace {

std::optional<qxsim::View> next_view(Client& watcher) {
  std::string line = watcher.line();
  if (line.empty()) return std::nullopt;
  return qxsim::parse_view(line);
}

TEST_F(Daemon, WatcherSeesTheQxAtOnceThenEachChangeAndNothingWhileNothingChanges) {
  ASSERT_TRUE(start({"--model", "64"}));
  Client watcher(socket_);
  watcher.send(wire::watch_request());
  EXPECT_EQ(watcher.answer(), kLineHeld);
  auto first = next_view(watcher);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->model, 64);
  EXPECT_TRUE(first->active_inputs.empty());

  EXPECT_EQ(control("input", {"5", "on"}), done());
  auto changed = next_view(watcher);
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->active_inputs, std::vector<int>{5});

  Client line = line_client();
  line.frame('P', {0xED});
  line.frame('P', {0x07});
  line.bytes(2);
  std::optional<qxsim::View> view;
  while (!view || view->leds != 0x07) {
    view = next_view(watcher);
    ASSERT_TRUE(view) << "no view with the LEDs on came";
  }
  EXPECT_EQ(view->trace.back(), "< FA ACK (keyboard)");

  // Quiet QX, quiet watcher: it is told of changes, never polled.
  EXPECT_TRUE(watcher.bytes(1, 500).empty());
}

}  // namespace
}  // namespace qxsim_test
