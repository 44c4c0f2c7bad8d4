// The program: its command line, the output of the QX switched off around the reads, and the code.
#include "inbits/inbits.h"

#include <cstring>

#include "qxio/qxio.h"

int16_t G_value[64];
int16_t G_total;
char revision[8] = "V2.00";

namespace {

// Exit code of a syntax error or a failed read; a code read is 0 to 15.
constexpr int failure_exit = 16;
constexpr int16_t max_inputs = 4;
constexpr int16_t highest_input = 63;
// Pause after a read that changed the code, while waiting for two reads to agree (-w).
constexpr int16_t settle_pause = 25;

enum class Verdict { next, too_many, bad_input };

// Takes one argument: counts -w, skips the other switches, adds an input's weight to `weights`.
Verdict take_argument(const char* arg, int16_t& stable, int16_t& bitcount, int16_t (&weights)[64]) {
  if (arg[0] == '-') {
    if ((arg[1] | 0x20) == 'w') ++stable;
    return Verdict::next;
  }
  if (++bitcount > max_inputs) return Verdict::too_many;

  int16_t input = 0;
  int16_t error = 0;
  int16_t temp = 0;
  switch (std::strlen(arg)) {
    case 1:
      temp = ascii2dec(arg[0]);
      if (temp < 0 || temp > 9) ++error;
      input = temp;
      break;
    case 2:
      input = static_cast<int16_t>(10 * ascii2dec(arg[0]));
      if (input < 0 || input > 90) ++error;
      temp = ascii2dec(arg[1]);
      if (temp < 0 || temp > 9) ++error;
      input = static_cast<int16_t>(input + temp);
      break;
    default:
      ++error;
  }
  if (input > highest_input) ++error;
  if (error) return Verdict::bad_input;

  input = input_position(input);
  // Every input named earlier moves up one bit of the code.
  for (int16_t& weight : weights) weight = static_cast<int16_t>(weight * 2);
  ++weights[input];
  return Verdict::next;
}

// Takes every argument in turn, up to the first that is wrong.
Verdict take_arguments(int argc, char* argv[], int16_t& stable, int16_t (&weights)[64]) {
  int16_t bitcount = 0;
  for (int i = 1; i < argc; ++i) {
    Verdict verdict = take_argument(argv[i], stable, bitcount, weights);
    if (verdict != Verdict::next) return verdict;
  }
  return Verdict::next;
}

bool all_reported(int16_t count) { return count == 40 || count == 64; }

// Reads once, or with -w until two reads in a row agree. Returns the count of inputs of the last
// read: a failed read ends the reading.
int16_t read_inputs(int16_t stable) {
  // 333 is no code, so the first read never matches it.
  G_total = 333;
  int16_t oldtotal = 666;
  int16_t count = 0;
  while (oldtotal != G_total) {
    oldtotal = G_total;
    G_total = 0;
    count = get_static();
    if (!all_reported(count) || !stable) break;
    if (G_total != oldtotal) wait(settle_pause);
  }
  return count;
}

}  // namespace

bool inbits_usage_error(int argc, char* argv[]) {
  int16_t stable = 0;
  int16_t weights[64] = {};
  return argc < 2 || take_arguments(argc, argv, stable, weights) != Verdict::next;
}

const char* inbits_taken_as(int /*argc*/, char* argv[], int index) {
  return argv[index][0] == '-' ? nullptr : "an input";
}

int inbits_main(int argc, char* argv[]) {
  std::memset(G_value, 0, sizeof G_value);
  G_total = 0;
  int16_t stable = 0;

  if (argc < 2) {
    con_printf("\nSyntax error - to read ID on inputs 5 and 39");
    con_printf(", use INBITS 5 39\n");
    return failure_exit;
  }
  set_io_parameters(argc, argv);
  if (verbose) print_revision_lines("INBITS", revision);

  switch (take_arguments(argc, argv, stable, G_value)) {
    case Verdict::next:
      break;
    case Verdict::too_many:
      con_printf("\nSyntax error - too many inputs selected\n");
      return failure_exit;
    case Verdict::bad_input:
      con_printf("\nSyntax error - inputs must be 0 to 63\n");
      return failure_exit;
  }

  comout_disable();
  int16_t count = read_inputs(stable);
  if (!all_reported(count)) {
    con_printf("Initialization ERROR:%d", count);
    comout_enable();
    return failure_exit;
  }
  comout_enable();
  if (verbose) con_printf("\nID read was %d", G_total);
  return G_total;
}
