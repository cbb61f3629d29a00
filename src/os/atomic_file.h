#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace murvela::os {

// Writes the bytes to a temporary file beside the target, flushes it to disk and renames it over the target,
// so a reader (or a crash) sees the old file or the new one, never half of one.
Result<void> write_file_atomically(const std::filesystem::path& target, std::string_view bytes);

}  // namespace murvela::os
