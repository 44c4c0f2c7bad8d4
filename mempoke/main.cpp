/*
 * Hands MEMPOKE's command line, description and entry point to pc::run_program.
 */
#include "mempoke/mempoke.h"
#include "pc/run.h"

int main(int argc, char* argv[]) {
  return pc::run_program(argc, argv, mempoke_about, mempoke_main);
}
