/*
 * Passes the command line to run and returns its exit code.
 */
#include "lib/run.h"

int main(int argc, char** argv) { return murvela::lib::run(argc, argv); }
