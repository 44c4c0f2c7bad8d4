/*
 * Builds and reads the JSON lines that open a connection, and packs and unpacks the frames that
 * follow on a held line. Every builder goes through as_line, which adds the '\n'; the two parsers
 * take a line without it and return nullopt, not an exception, on bad input. After the handshake
 * append_frames fills a sender's buffer, and take_frames empties a receiver's, where an unfinished
 * frame waits between calls.
 */
#include "wire/contract.h"

#include <nlohmann/json.hpp>

namespace wire {

namespace {

using nlohmann::json;

// Text that is not UTF-8 (a user's argument, say) is replaced rather than refused.
std::string as_line(const json& message) {
  // Indent -1 keeps the dump on one line and a line break inside a string is escaped, so the '\n'
  // added here is the only one and ends the message.
  return message.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace

std::string line_request(std::string_view program, bool wait) {
  json request = {{"line", true}};
  if (!program.empty()) request["program"] = program;
  if (wait) request["wait"] = true;
  return as_line(request);
}

std::string watch_request() { return as_line({{"watch", true}}); }

std::string command_request(std::string_view command, const std::vector<std::string>& args) {
  return as_line({{"command", command}, {"args", args}});
}

std::optional<Request> parse_request(std::string_view line) {
  // With exceptions off, text that does not parse gives a discarded value, which is no object and
  // so fails the next test.
  json request = json::parse(line, nullptr, false);
  if (!request.is_object()) return std::nullopt;
  Request parsed;
  // The first key found decides: with "line" present, "watch" and "command" are not looked at.
  if (request.contains("line")) {
    if (request["line"] != true) return std::nullopt;
    parsed.line = true;
    const json& program = request.value("program", json(""));
    if (!program.is_string()) return std::nullopt;
    parsed.program = program.get<std::string>();
    parsed.wait = request.value("wait", json()) == true;
    return parsed;
  }
  if (request.contains("watch")) {
    if (request["watch"] != true) return std::nullopt;
    parsed.watch = true;
    return parsed;
  }
  const json& name = request.value("command", json());
  // A missing command becomes null and is refused below; missing args become an empty array and
  // pass.
  const json& args = request.value("args", json::array());
  if (!name.is_string() || !args.is_array()) return std::nullopt;
  parsed.command = name.get<std::string>();
  for (const auto& arg : args) {
    if (!arg.is_string()) return std::nullopt;
    parsed.args.push_back(arg.get<std::string>());
  }
  return parsed;
}

std::string line_held_answer(std::string_view left) {
  json answer = {{"ok", true}};
  if (!left.empty()) answer["left"] = left;
  return as_line(answer);
}

std::string line_queued_answer(std::string_view holder) {
  return as_line({{"ok", true}, {"queued", true}, {"holder", holder}});
}

std::string busy_answer(std::string_view holder) {
  return as_line({{"ok", false}, {"error", kBusy}, {"holder", holder}});
}

std::string output_answer(std::string_view output) {
  return as_line({{"ok", true}, {"output", output}});
}

std::string error_answer(std::string_view error) {
  return as_line({{"ok", false}, {"error", error}});
}

std::string stream_answer(bool follow) {
  return as_line({{"ok", true}, {"stream", true}, {"follow", follow}});
}

std::optional<Answer> parse_answer(std::string_view line) {
  json answer = json::parse(line, nullptr, false);
  if (!answer.is_object() || !answer.contains("ok") || !answer["ok"].is_boolean())
    return std::nullopt;
  Answer parsed;
  parsed.ok = answer["ok"].get<bool>();
  const json& error = answer.value("error", json());
  const json& output = answer.value("output", json());
  if (!parsed.ok) {
    if (!error.is_string()) return std::nullopt;
    parsed.error = error.get<std::string>();
  }
  if (output.is_string()) parsed.output = output.get<std::string>();
  // A field that is missing or not a string leaves its member empty, and the answer still counts.
  for (auto [field, text] : {std::pair{"holder", &parsed.holder}, std::pair{"left", &parsed.left}})
    if (const json& value = answer.value(field, json()); value.is_string())
      *text = value.get<std::string>();
  parsed.queued = answer.value("queued", json()) == true;
  parsed.stream = answer.value("stream", json()) == true;
  parsed.follow = answer.value("follow", json()) == true;
  return parsed;
}

void append_frames(char kind, std::span<const uint8_t> bytes, std::string& out) {
  // 600 bytes go out as frames of 255, 255 and 90; an empty span adds nothing.
  for (std::size_t at = 0; at < bytes.size(); at += kFrameMax) {
    auto part = bytes.subspan(at, std::min(kFrameMax, bytes.size() - at));
    out.push_back(kind);
    out.push_back(static_cast<char>(part.size()));
    out.append(part.begin(), part.end());
  }
}

bool take_frames(std::string& in,
                 const std::function<void(char kind, std::span<const uint8_t>)>& take) {
  std::size_t at = 0;
  bool known = true;
  while (in.size() - at >= 2) {
    char kind = in[at];
    // Where char is signed, a length of 255 is stored as -1; the cast brings it back.
    auto length = static_cast<uint8_t>(in[at + 1]);
    if (in.size() - at - 2 < length) break;
    if (kind != kFramePc && kind != kFrameKey) {
      known = false;
      break;
    }
    // The span points into `in`, so it holds only during the call, and `take` must not change
    // `in`.
    take(kind, std::span(reinterpret_cast<const uint8_t*>(in.data() + at + 2), length));
    at += 2 + length;
  }
  // Drops the frames handed on in one go; a partial frame, or one of unknown kind, stays at the
  // front.
  in.erase(0, at);
  return known;
}

}  // namespace wire
