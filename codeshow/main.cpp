#include "codeshow/codeshow.h"
#include "pc/run.h"

// Interrupted, it still puts the QX back into normal operation.
int main(int argc, char* argv[]) {
  return pc::run_program(argc, argv, codeshow_main, restore_normal_operation);
}
