/*
 * Turns a device's state into a View and carries that View as text. view_of takes the snapshot,
 * view_line writes it as one line of JSON, and parse_view reads such a line back. The last two
 * must agree on member names and types, since parse_view rejects a message that lacks a member it
 * reads.
 */
#include "qxsim/view.h"

#include <nlohmann/json.hpp>

#include "qxsim/control.h"

namespace qxsim {

namespace {

using nlohmann::json;

std::vector<std::string> trace_lines(std::span<const TraceLine> trace) {
  std::vector<std::string> lines;
  std::string text = control::format_trace(trace);
  // Needs every line to end in a newline, the last one included, because the next start is the
  // newline's position plus one: "a\nb\n" gives "a" from 0 and "b" from 2, then stops at 4.
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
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
  auto trace = device.trace();
  // Keeps the last entries: of 10 with lines at 4 it starts at 6, and with lines at 50 the minimum
  // keeps the start at 0 instead of wrapping below it.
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
  // Newlines inside strings are escaped, so the one added here is the only raw one and marks the
  // end of the message. Invalid UTF-8 is replaced, where the default handler would throw.
  return message.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

std::optional<View> parse_view(std::string_view line) {
  // With exceptions off, bad JSON gives a discarded value, which is not an object either.
  json message = json::parse(line, nullptr, false);
  if (!message.is_object()) return std::nullopt;
  try {
    View view;
    view.model = message.at("model").get<int>();
    view.firmware = message.at("firmware").get<std::string>();
    view.com_stat = message.at("com_stat").get<uint8_t>();
    view.mode = message.at("mode").get<std::string>();
    view.aux1 = message.at("aux1").get<std::string>();
    view.aux2 = message.at("aux2").get<std::string>();
    view.leds = message.at("leds").get<uint8_t>();
    view.active_inputs = message.at("active_inputs").get<std::vector<int>>();
    view.keyboard_scanning = message.at("keyboard_scanning").get<bool>();
    view.faults = message.at("faults").get<std::string>();
    view.trace = message.at("trace").get<std::vector<std::string>>();
    return view;
  } catch (const json::exception&) {
    return std::nullopt;
  }
}

}  // namespace qxsim
