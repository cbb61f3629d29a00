#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace murvela::os {

// Writes the bytes to a temporary file beside the target, flushes it to disk and renames it over the target,
// so a reader (or a crash) sees the old file or the new one, never half of one.
Result<void> write_file_atomically(const std::filesystem::path& target, std::string_view bytes);

// Whether `file` is the name of a temporary file that a write of `target` (a bare file name) left when it
// never reached its rename: the target's name, ".save-" and six letters or digits. Nothing else matches, so
// a user's own "prefs.json.backup" beside the target is never taken for one.
bool is_unfinished_write(std::string_view file, std::string_view target);

}  // namespace murvela::os
