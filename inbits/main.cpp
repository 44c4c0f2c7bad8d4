#include "inbits/inbits.h"
#include "pc/run.h"
#include "qxio/qxio.h"

// Stopped, it still switches the QX's output to the computer on again.
int main(int argc, char* argv[]) {
  return pc::run_program(argc, argv, inbits_about, inbits_main, comout_restore);
}
