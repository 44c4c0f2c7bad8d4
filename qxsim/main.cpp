#include "qxsim/cli.h"

int main(int argc, char* argv[]) { return qxsim::cli_main(argc, argv); }
