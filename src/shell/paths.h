#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "shell/result.h"

namespace murvela::shell {

// The app's folders, named after its identifier, under the XDG base folders (HOME's defaults when unset):
// data  $XDG_DATA_HOME/IDENTIFIER, logs  $XDG_DATA_HOME/IDENTIFIER/logs, config  $XDG_CONFIG_HOME/IDENTIFIER.
Result<std::filesystem::path> app_data_dir(std::string_view identifier);
Result<std::filesystem::path> app_log_dir(std::string_view identifier);
Result<std::filesystem::path> app_config_dir(std::string_view identifier);

// Where the web view keeps its profile (local storage, caches): the data folder.
Result<std::filesystem::path> web_profile_dir(std::string_view identifier);

// The path as UTF-8 text, with each invalid sequence replaced by U+FFFD.
std::string path_text(const std::filesystem::path& path);

// Bytes as UTF-8 text, with each invalid sequence (also a character cut at either end) replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace murvela::shell
