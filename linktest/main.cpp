/*
 * Runs linktest_main through pc::run_program, with no restore step.
 */
#include "linktest/linktest.h"
#include "pc/run.h"

int main(int argc, char* argv[]) {
  return pc::run_program(argc, argv, linktest_about, linktest_main);
}
