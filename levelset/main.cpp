/*
 * Runs levelset_main through pc::run_program and returns its result, with no restore step.
 */
#include "levelset/levelset.h"
#include "pc/run.h"

int main(int argc, char* argv[]) {
  return pc::run_program(argc, argv, levelset_about, levelset_main);
}
