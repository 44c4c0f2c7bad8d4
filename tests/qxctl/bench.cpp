#include "tests/qxctl/bench.h"

#include "pc/console.h"
#include "pc/interrupt.h"
#include "qxctl/qxctl.h"

namespace qxctltest {

Outcome run_qxctl(qxbench::Harness& bench, std::vector<std::string> args) {
  args.insert(args.begin(), "qxctl");
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  pc::CapturedConsole out;
  pc::CapturedConsole err;
  qxctl::Context context{out, err};
  context.wall_clock = [&bench] { return kStartOfRun + bench.now(); };
  context.monotonic_clock = [&bench] { return bench.now(); };
  pc::clear_stop_requests();
  Outcome outcome;
  qxctl::Parsed parsed = qxctl::parse(static_cast<int>(args.size()), argv.data(), context);
  if (parsed.answered >= 0) {
    outcome.code = parsed.answered;
  } else {
    pc::Ending ending = qxctl::run(parsed.invocation, context);
    outcome.code = ending.status;
    outcome.signal_number = ending.signal_number;
  }
  outcome.out = out.transcript();
  outcome.err = err.transcript();
  return outcome;
}

}  // namespace qxctltest
