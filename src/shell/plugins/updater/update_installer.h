#pragma once

// The Linux install of an update: the verified archive (a gzip'd tar with the executable at its top) replaces
// the program's files in its folder, file by file with renames; if any step fails, the replaced files are put
// back.

#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace murvela::updater {

// Only call with bytes whose signature was verified.
Result<void> install_archive(std::string_view verified_archive, const std::filesystem::path& install_dir,
                             std::string_view executable_name);

}  // namespace murvela::updater
