#pragma once

// Starting other programs without a shell: the arguments go to the program as they are, never through sh.

#include <string>
#include <vector>

#include "base/result.h"

namespace murvela::plugins {

// Runs the program (looked up in PATH) and waits for it; its exit code, or an error when it could not start
// or was killed by a signal.
Result<int> run_and_wait(const std::vector<std::string>& argv);

}  // namespace murvela::plugins
