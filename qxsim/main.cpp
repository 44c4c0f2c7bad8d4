#include "qxsim/cli.h"
#include "wire/standard_descriptors.h"

int main(int argc, char* argv[]) {
  // Before the socket or the trace file can be handed a standard descriptor's number.
  wire::open_standard_descriptors();
  return qxsim::cli_main(argc, argv);
}
