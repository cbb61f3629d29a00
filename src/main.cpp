#include "shell/placeholder_window.h"

int main(int argc, char** argv) { return murvela::shell::run_placeholder_window(argc, argv); }
