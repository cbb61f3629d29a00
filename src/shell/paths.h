#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

namespace murvela::shell {

// The app's folders, named after its identifier, under the XDG base folders (HOME's defaults when unset):
// data  $XDG_DATA_HOME/IDENTIFIER, logs  $XDG_DATA_HOME/IDENTIFIER/logs, config  $XDG_CONFIG_HOME/IDENTIFIER.
Result<std::filesystem::path> app_data_dir(std::string_view identifier);
Result<std::filesystem::path> app_log_dir(std::string_view identifier);
Result<std::filesystem::path> app_config_dir(std::string_view identifier);

// Where the web view keeps its profile (local storage, caches): the data folder.
Result<std::filesystem::path> web_profile_dir(std::string_view identifier);

}  // namespace murvela::shell
