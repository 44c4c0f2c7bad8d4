/*
 * Hands MEMVIEW's command line, description and entry point to pc::run_program.
 */
#include "memview/memview.h"
#include "pc/run.h"

int main(int argc, char* argv[]) {
  return pc::run_program(argc, argv, memview_about, memview_main);
}
