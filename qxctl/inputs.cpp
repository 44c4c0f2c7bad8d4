// qxctl inputs [N...]: the input state, read as INBITS reads it (the QX's output to the computer
// off around the read), as the active inputs or the state of those named.
#include <nlohmann/json.hpp>
#include <string>

#include "qxctl/qxctl.h"
#include "qxio/qxio.h"

namespace qxctl {

namespace inputs_subcommand {

constexpr Option kOptions[] = {
    {.kind = Option::kArguments,
     .names = "N",
     .description = "inputs, 0 to 63 (all the QX has when none)"},
    json_option(),
    numeric_option(),
};

std::string check(Invocation& invocation) {
  return read_numbers(invocation, 0, kLastInput, "input");
}

int run(const Invocation& invocation, Context& context) {
  if (!output_off(context)) return kFailed;
  Inputs inputs;
  const bool read = read_inputs(invocation, context, inputs);
  if (!output_on(context) || !read) return kFailed;

  // Named, each input has its line; else only the active ones are listed.
  const bool named = !invocation.numbers.empty();
  nlohmann::json active = nlohmann::json::array();
  nlohmann::json states = nlohmann::json::array();
  std::string text;
  for (std::size_t i = 0; i < inputs.numbers.size(); ++i) {
    const int number = inputs.numbers[i];
    const bool on = inputs.active[i];
    if (on) active.push_back(number);
    states.push_back({{"input", number}, {"active", on}});
    if (invocation.numeric) {
      if (named) text += on ? "1\n" : "0\n";
      if (!named && on) text += std::to_string(number) + "\n";
    } else if (named || on) {
      text += std::to_string(number) + (on ? " on\n" : " off\n");
    }
  }
  nlohmann::json document = {{"count", inputs.count}, {"active", active}};
  if (named) document["inputs"] = states;
  show(invocation, context, document, text);
  return kDone;
}

}  // namespace inputs_subcommand

const Subcommand inputs_command{"inputs",
                                "show the active inputs, or the state of those named",
                                inputs_subcommand::kOptions,
                                inputs_subcommand::check,
                                inputs_subcommand::run,
                                &comout_restore};

}  // namespace qxctl
