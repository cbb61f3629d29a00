#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"

namespace murvela::os {

// The running program's file and its arguments, read at start: after an update has replaced the file, the
// path still names the installed program (the new one).
struct OwnExecutable {
  std::filesystem::path path;
  std::vector<std::string> arguments;  // argv[0] first
};

Result<OwnExecutable> read_own_executable();

}  // namespace murvela::os
