// A run: the library's globals from the options, the subcommand on the machine, and the whole
// process around it.
#include "pc/run.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "pc/clock.h"
#include "pc/console.h"
#include "pc/line.h"
#include "qxctl/qxctl.h"
#include "qxio/qxio.h"
#include "qxio/register_map.h"

namespace qxctl {

namespace {

// Standard error, or nothing: where the library's trace goes, and qxctl's own errors. The trace's
// lines begin with their line break, so an error written after one starts a line of its own.
class ErrorConsole final : public pc::Console {
 public:
  ErrorConsole(bool shown, bool starts_lines) : shown_(shown), starts_lines_(starts_lines) {}
  void write(std::string_view text) override {
    if (!shown_ || text.empty()) return;
    if (starts_lines_ && mid_line_ && text.front() != '\n') put("\n");
    put(text);
  }
  void clear() override {}
  void move_to(int, int) override {}
  static bool mid_line() { return mid_line_; }

 private:
  static void put(std::string_view text) {
    mid_line_ = text.back() != '\n';
    while (!text.empty()) {
      ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
      if (n <= 0) return;
      text.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  bool shown_;
  bool starts_lines_;
  static inline bool mid_line_ = false;  // of standard error, which both write
};

// The library's entry point takes a command line; the invocation is parsed already.
const Invocation* chosen = nullptr;
Context* chosen_context = nullptr;

int run_chosen(int, char**) {
  reset_io_globals();
  // -v shows the library's trace of every byte and reply character; without it the library
  // says nothing, and qxctl tells every failure itself.
  verbose = IOverbose = chosen->verbose ? 1 : 0;
  IOquiet = chosen->verbose ? 0 : 1;
  quiet = 1;
  ack_time_limit = static_cast<int16_t>(chosen->ack_hundredths);
  set_names();
  const int code = chosen->command->run(*chosen, *chosen_context);
  // The trace's lines begin with their line break: the last one is ended here.
  if (verbose && ErrorConsole::mid_line()) con_printf("\n");
  return code;
}

const pc::Restore nothing_to_restore{};

}  // namespace

pc::Ending run(const Invocation& invocation, Context& context) {
  chosen = &invocation;
  chosen_context = &context;
  char name[] = "qxctl";
  char* argv[] = {name, nullptr};
  const pc::Restore* restore = invocation.command->restore;
  return pc::run_stoppable(1, argv, run_chosen, restore ? *restore : nothing_to_restore);
}

int process_main(int argc, char* argv[]) {
  pc::TerminalConsole out;
  ErrorConsole err(true, true);
  Context context{out, err};
  Parsed parsed = parse(argc, argv, context);
  if (parsed.answered >= 0) return parsed.answered;
  const Invocation& invocation = parsed.invocation;

  // The line is chosen as the programs choose it, the option first.
  if (!invocation.line.empty()) setenv("QX_LINE", invocation.line.c_str(), 1);
  std::unique_ptr<pc::Line> line = pc::connect_line();
  if (!line) return kNoLine;
  pc::SystemClock clock;
  ErrorConsole trace(invocation.verbose, false);
  chosen = &invocation;
  chosen_context = &context;
  char* no_arguments[] = {argv[0], nullptr};
  const pc::Restore* restore = invocation.command->restore;
  // Standard input is left alone: qxctl takes no keys.
  return pc::run_on(clock, *line, trace, false, 1, no_arguments, run_chosen,
                    restore ? *restore : nothing_to_restore);
}

}  // namespace qxctl
