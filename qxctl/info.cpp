// qxctl info: model, firmware, revision text and number of inputs, from the revision read.
#include <nlohmann/json.hpp>
#include <string>

#include "qxctl/qxctl.h"
#include "qxio/qxio.h"

namespace qxctl {

namespace info_subcommand {

constexpr Option kOptions[] = {json_option()};

int run(const Invocation& invocation, Context& context) {
  if (getQXrevision() != 0) return fail(context, "the QX did not answer the revision read");
  const std::string revision = QXrevision;
  const std::string model = revision.substr(0, 2);
  const std::string firmware = revision.substr(3, 4);
  // Models 44 and 60 do not say how many inputs they have.
  const bool known = num_of_inputs != 0;
  show(invocation, context,
       {{"model", std::stoi(model)},
        {"firmware", firmware},
        {"revision", revision},
        {"inputs", known ? nlohmann::json(num_of_inputs) : nlohmann::json()}},
       "model     " + model + "\nfirmware  " + firmware + "\nrevision  " + revision +
           "\ninputs    " + (known ? std::to_string(num_of_inputs) : "unknown") + "\n");
  return kDone;
}

}  // namespace info_subcommand

const Subcommand info_command{"info", "show the QX's model, firmware, revision and inputs",
                              info_subcommand::kOptions, no_arguments, info_subcommand::run};

}  // namespace qxctl
