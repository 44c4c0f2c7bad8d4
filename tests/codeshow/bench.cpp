/*
 * Schedules key actions on the bench before the program runs, and afterwards cuts its output down
 * to what came between the banner and the restore message.
 */
#include "bench.h"

#include <string_view>

namespace codeshow_test {

const std::string banner =
    "\nCODESHOW V2.00...press 'Esc' key to exit\n"
    "Press and release 'Enter' key for a new line\n"
    "QX EEPROM codes are in between ()\n"
    "Press and release actions are separated by periods\n\n";

void press(qxbench::Harness& bench, const std::vector<Bytes>& actions) {
  auto when = first_key;
  for (const Bytes& action : actions) {
    // The action is captured by copy because the callback outlives this loop's turn. Three actions
    // go out at 1, 2 and 3 s.
    bench.at(when, [&bench, action] { bench.qx().keyboard_send(action, bench.now()); });
    when += key_spacing;
  }
}

std::string shown(const qxbench::Harness& bench) {
  std::string_view out = bench.output();
  if (out.starts_with(banner)) out.remove_prefix(banner.size());
  // Without the restore message, find gives npos and the whole rest is kept.
  return std::string(out.substr(0, out.find("\nRestoring Normal operation")));
}

}  // namespace codeshow_test
