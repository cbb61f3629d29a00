#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "base/result.h"

namespace murvela::os {

// A free name beside `path` to keep something under: PATH.LABEL-<UTC time> ("prefs.json.corrupt-
// 20261217T193005Z"), with "-2", "-3"… added while that name is taken.
std::filesystem::path name_beside(const std::filesystem::path& path, std::string_view label);

// Makes sure a folder of the program's own stands at `folder`, making it and its parents when missing.
// Anything else standing in its place (a file, a link to no folder) is moved aside first, as
// FOLDER.moved-<UTC time>, and where it went is answered, so the caller can say so; nothing is answered when
// the place was free or a folder already. An error only when the folder cannot be made.
Result<std::optional<std::filesystem::path>> make_own_folder(const std::filesystem::path& folder);

}  // namespace murvela::os
