#include "codeshow/codeshow.h"
#include "pc/run.h"

// Stopped, it still puts the QX back into normal operation.
int main(int argc, char* argv[]) {
  return pc::run_program(argc, argv, codeshow_about, codeshow_main,
                         {restore_normal_operation,
                          "COM STAT (RAM 16) may still be 16, the QX typing key codes as hex "
                          "digits"});
}
