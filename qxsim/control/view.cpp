/*
 * Takes a snapshot of the QX for display and carries it as one line of JSON. view_of() gathers the
 * device's status and the latest trace lines into a View, view_line() writes it out, and
 * parse_view() reads such a line back. The two must agree on the field names, as a missing field
 * makes parse_view() give up the whole view.
 */
#include "qxsim/control/view.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "qxsim/control/table.h"
#include "qxsim/control/wording.h"

namespace qxsim {

namespace {

using nlohmann::json;

std::vector<std::string> trace_lines(std::span<const TraceLine> trace) {
  std::vector<std::string> lines;
  std::string text = format_trace(trace);
  // Relies on format_trace() ending its last line with a newline. Without one, find() would give
  // npos, and npos + 1 wraps to 0 and starts over.
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// A whole number from `low` to `high`. A fraction or a number out of range is no part of a view;
// converting it as it is would be undefined.
int whole(const json& value, int low, int high) {
  if (!value.is_number_integer()) throw std::invalid_argument("not a whole number");
  auto n = value.get<long long>();
  // Compared as a long long, before the narrowing to int could change the number.
  if (n < low || n > high) throw std::out_of_range("out of range");
  return static_cast<int>(n);
}

}  // namespace

View view_of(const Device& device, std::size_t lines) {
  Status status = device.status();
  View view;
  view.model = status.model;
  view.firmware = status.firmware;
  view.com_stat = status.com_stat;
  view.mode = control::com_stat_mode(status.com_stat);
  view.aux1 = control::aux1_level(status);
  view.aux2 = control::aux2_level(status);
  view.leds = status.leds;
  view.active_inputs = status.active_inputs;
  view.keyboard_scanning = status.keyboard_scanning;
  view.faults = status.faults.describe();
  auto trace = device.trace().lines();
  // The smaller of the two counts keeps the subtraction from going below zero: with 50 lines kept
  // and 10 asked for it starts at 40, with 3 kept it starts at 0.
  view.trace = trace_lines(trace.subspan(trace.size() - std::min(lines, trace.size())));
  return view;
}

std::string view_line(const View& view) {
  json message{{"model", view.model},
               {"firmware", view.firmware},
               {"com_stat", view.com_stat},
               {"mode", view.mode},
               {"aux1", view.aux1},
               {"aux2", view.aux2},
               {"leds", view.leds},
               {"active_inputs", view.active_inputs},
               {"keyboard_scanning", view.keyboard_scanning},
               {"faults", view.faults},
               {"trace", view.trace}};
  // An indent of -1 puts everything on one line, and newlines within strings are escaped, so the
  // one added here ends the message. Bytes that are not valid UTF-8 are replaced, where the
  // default would throw.
  return message.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

std::optional<View> parse_view(std::string_view line) {
  // With exceptions turned off, bad JSON gives a discarded value, which is not an object and so
  // fails the next test.
  json message = json::parse(line, nullptr, false);
  if (!message.is_object()) return std::nullopt;
  try {
    View view;
    view.model = whole(message.at("model"), 0, 64);
    view.firmware = message.at("firmware").get<std::string>();
    view.com_stat = static_cast<uint8_t>(whole(message.at("com_stat"), 0, 255));
    view.mode = message.at("mode").get<std::string>();
    view.aux1 = message.at("aux1").get<std::string>();
    view.aux2 = message.at("aux2").get<std::string>();
    view.leds = static_cast<uint8_t>(whole(message.at("leds"), 0, 255));
    // The inputs are fetched as raw JSON values so that each passes through whole(). Fetched as
    // ints, 1.5 would quietly become 1.
    for (const json& input : message.at("active_inputs").get<std::vector<json>>())
      view.active_inputs.push_back(whole(input, 0, 63));
    view.keyboard_scanning = message.at("keyboard_scanning").get<bool>();
    view.faults = message.at("faults").get<std::string>();
    view.trace = message.at("trace").get<std::vector<std::string>>();
    return view;
  } catch (const json::exception&) {
    return std::nullopt;
  } catch (const std::logic_error&) {  // a number that is no whole one, or out of range
    return std::nullopt;
  }
}

}  // namespace qxsim
