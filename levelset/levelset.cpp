#include "levelset/levelset.h"

#include <cstdint>

#include "qxio/qxio.h"

char revision[8] = "V2.00";

namespace {

constexpr int16_t syntax_error = 16;

constexpr const char* usage_lines[] = {
    "\nSyntax error - AUX output not set",
    "\nLEVELSET 0  for AUX1 low  & AUX2 low\n",
    "LEVELSET 1  for AUX1 high & AUX2 low\n",
    "LEVELSET 2  for AUX1 low  & AUX2 HI-Z\n",
    "LEVELSET 3  for AUX1 high & AUX2 HI-Z\n\n",
    "The pin closest to AUX label is AUX1.\n",
    "The middle pin is ground.\n",
    "and the last pin is AUX2 (open drain output).\n",
};

// The index of the argument the level is read from: the first that is no switch; argc for none.
int level_index(int argc, char* argv[]) {
  int i = 1;
  while (i < argc && argv[i][0] == '-') ++i;
  return i;
}

// The level: the first character of the first argument that is no switch; -1 for none or for one
// outside 0 to 3.
int16_t level_argument(int argc, char* argv[]) {
  const int i = level_index(argc, argv);
  if (i == argc) return -1;
  int16_t cval = static_cast<int16_t>(argv[i][0] - '0');
  return cval < 0 || cval > highest_aux_level ? -1 : cval;
}

}  // namespace

bool levelset_usage_error(int argc, char* argv[]) { return level_argument(argc, argv) < 0; }

const char* levelset_taken_as(int argc, char* argv[], int index) {
  return index == level_index(argc, argv) ? "the level" : nullptr;
}

void error_message() {
  for (const char* line : usage_lines) con_printf("%s", line);
}

int levelset_main(int argc, char* argv[]) {
  // Checked before the switches are read, so a bare LEVELSET shows only the usage text.
  if (argc < 2) {
    error_message();
    return syntax_error;
  }
  set_io_parameters(argc, argv);
  if (verbose) print_revision_lines("LEVELSET", revision);

  const int16_t cval = level_argument(argc, argv);
  if (cval < 0) {
    error_message();
    return syntax_error;
  }

  if (quiet == 0) con_printf("\nSetting AUX output to %d", cval);
  set_aux_level(cval);
  return 0;
}
