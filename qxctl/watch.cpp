// qxctl watch [N...]: the inputs polled every --interval, one line for each change, with the time
// it was seen. The QX's output to the computer stays off while it watches and is put back however
// the watch ends.
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <string>

#include "pc/interrupt.h"
#include "pc/machine.h"
#include "qxctl/qxctl.h"
#include "qxio/qxio.h"

namespace qxctl {

namespace watch_subcommand {

constexpr int32_t kOneDay = 8640000;  // hundredths

constexpr Option kOptions[] = {
    {.kind = Option::kArguments,
     .names = "N",
     .description = "inputs, 0 to 63 (all the QX has when none)"},
    {.kind = Option::kValue,
     .names = "--interval",
     .description = "poll every MS milliseconds (100)",
     .value = &Invocation::interval_ms,
     .type_name = "MS"},
    {.kind = Option::kValue,
     .names = "-n,--count",
     .description = "end after COUNT changes (0: run until stopped)",
     .value = &Invocation::count,
     .type_name = "COUNT"},
    {.kind = Option::kValue,
     .names = "--idle-timeout",
     .description = "end after SECONDS without a change",
     .value = &Invocation::idle_timeout,
     .type_name = "SECONDS"},
    {.kind = Option::kFlag,
     .names = "--utc",
     .description = "timestamps in UTC",
     .flag = &Invocation::utc},
    {.kind = Option::kFlag,
     .names = "--monotonic",
     .description = "timestamps in seconds of the monotonic clock",
     .flag = &Invocation::monotonic,
     .excludes = "--utc"},
    json_option("print each change as a JSON document on a line of its own"),
};

std::string check(Invocation& invocation) {
  return read_numbers(invocation, 0, kLastInput, "input");
}

// Local ISO 8601 with milliseconds and the offset, or UTC with Z.
std::string wall_time(std::chrono::system_clock::time_point when, bool utc) {
  const auto since = when.time_since_epoch();
  const std::time_t seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  const long millis = static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(since).count() % 1000);
  std::tm parts{};
  if (utc) {
    gmtime_r(&seconds, &parts);
  } else {
    localtime_r(&seconds, &parts);
  }
  char text[64];
  std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
  n += static_cast<std::size_t>(std::snprintf(text + n, sizeof text - n, ".%03ld", millis));
  if (utc) return std::string(text, n) + "Z";
  char zone[8];
  std::strftime(zone, sizeof zone, "%z", &parts);  // +0100
  return std::string(text, n) + std::string(zone, 3) + ":" + std::string(zone + 3);
}

struct Change {
  nlohmann::json time;
  std::string shown_time;
};

Change stamp(const Invocation& invocation, Context& context) {
  if (invocation.monotonic) {
    const double seconds = std::chrono::duration<double>(context.monotonic_clock()).count();
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", seconds);
    return {seconds, text};
  }
  const std::string text = wall_time(context.wall_clock(), invocation.utc);
  return {text, text};
}

// Hundredths since `start` on the PC clock, across midnight.
int32_t since(int32_t start) { return ((get_time() - start) % kOneDay + kOneDay) % kOneDay; }

int watch(const Invocation& invocation, Context& context) {
  int32_t poll_start = get_time();
  Inputs last;
  if (!read_inputs(invocation, context, last)) return kFailed;
  long changes = 0;
  int32_t quiet_since = get_time();
  for (;;) {
    if (invocation.idle_limit > 0 && since(quiet_since) >= invocation.idle_limit) return kDone;
    // Asleep until the next poll, woken only by a stop: the releases of the reply's last keys,
    // still coming, wait on the line meanwhile rather than wake the watch for nothing.
    for (int32_t left; (left = invocation.interval_hundredths - since(poll_start)) > 0;) {
      pc::machine().clock().wait({}, pc::Micros{left * 10000});
      pc::check_interrupt();
    }
    poll_start = get_time();
    Inputs now;
    if (!read_inputs(invocation, context, now)) return kFailed;
    for (std::size_t i = 0; i < now.numbers.size(); ++i) {
      if (now.active[i] == last.active[i]) continue;
      const Change change = stamp(invocation, context);
      const int number = now.numbers[i];
      if (invocation.json) {
        print_json(context, {{"time", change.time}, {"input", number}, {"active", now.active[i]}});
      } else {
        print(context, change.shown_time + "  " + std::to_string(number) +
                           (now.active[i] ? " on\n" : " off\n"));
      }
      quiet_since = get_time();
      if (++changes == invocation.changes) return kDone;
    }
    last = now;
  }
}

int run(const Invocation& invocation, Context& context) {
  if (!output_off(context)) return kFailed;
  const int code = watch(invocation, context);
  return output_on(context) ? code : kFailed;
}

}  // namespace watch_subcommand

const Subcommand watch_command{"watch",
                               "show each change of the inputs as it comes",
                               watch_subcommand::kOptions,
                               watch_subcommand::check,
                               watch_subcommand::run,
                               &comout_restore};

}  // namespace qxctl
