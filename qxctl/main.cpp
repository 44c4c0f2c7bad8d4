/*
 * Hands the command line to process_main and returns its result as the exit code.
 */
#include "qxctl/qxctl.h"

int main(int argc, char* argv[]) { return qxctl::process_main(argc, argv); }
