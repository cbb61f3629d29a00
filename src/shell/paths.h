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

// Where the web view keeps its profile: its storage (local storage among it) and its cache, two folders of
// the data folder.
Result<std::filesystem::path> web_storage_dir(std::string_view identifier);
Result<std::filesystem::path> web_cache_dir(std::string_view identifier);

// Whether a name of the data folder's entries is one the program keeps there itself (the log folder, the web
// profile's folders), which the page's store files must never take.
bool is_own_data_entry(std::string_view name);

}  // namespace murvela::shell
