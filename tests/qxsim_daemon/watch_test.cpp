// A watcher (qxsim panel) is sent a view of the QX at once, again when the QX changes, and not
// otherwise.
#include "fixture.h"
#include "qxsim/control/view.h"
#include "wire/contract.h"

namespace qxsim_test {
namespace {

std::optional<qxsim::View> next_view(Client& watcher) {
  std::string line = watcher.line();
  if (line.empty()) return std::nullopt;
  return qxsim::parse_view(line);
}

// At ten times the pace, so that the simulator wakes ten times as often (below).
TEST_F(Daemon, WatcherSeesTheQxAtOnceThenEachChangeAndNothingWhileNothingChanges) {
  ASSERT_TRUE(start({"--model", "64"}, 10));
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

  // Quiet QX, quiet watcher: it is told of changes, never polled. The simulator wakes at least
  // every 20 ms here (its heartbeat at this pace), and a view sent at each waking, or at each
  // interval between views (50 ms), would show within this.
  EXPECT_TRUE(watcher.bytes(1, 120).empty());
}

// A view whose numbers are fractions or out of range is none: taken as they are, they would be
// converted with undefined results.
TEST(View, WithANumberOutOfRangeIsNone) {
  const std::string good = R"({"active_inputs":[5],"aux1":"low","aux2":"low","com_stat":0,)"
                           R"("faults":"none","firmware":"1.03","keyboard_scanning":true,"leds":7,)"
                           R"("mode":"key codes passed through","model":40,"trace":[]})";
  ASSERT_TRUE(qxsim::parse_view(good));
  for (auto [from, to] :
       {std::pair{"\"leds\":7", "\"leds\":6.6e23"}, std::pair{"\"leds\":7", "\"leds\":256"},
        std::pair{"\"com_stat\":0", "\"com_stat\":-1"}, std::pair{"[5]", "[5.5]"},
        std::pair{"\"model\":40", "\"model\":1e99"}}) {
    std::string bad = good;
    bad.replace(bad.find(from), std::string(from).size(), to);
    EXPECT_FALSE(qxsim::parse_view(bad)) << bad;
  }
}

}  // namespace
}  // namespace qxsim_test
