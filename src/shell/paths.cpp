/*
 * Works out where the program's folders lie from the environment and the app's identifier, without
 * creating or checking them. The environment is read anew on each call, and the log and web
 * folders are derived from the data folder, so they fail with its error.
 */
#include "shell/paths.h"

#include <algorithm>
#include <cstdlib>

namespace murvela::shell {
namespace {

constexpr std::string_view kLogFolder = "logs";
constexpr std::string_view kWebStorageFolder = "webview";
constexpr std::string_view kWebCacheFolder = "webview-cache";
// Built from the same constants as the folders themselves, so the names refused to others match
// the ones in use. A further folder kept in the data folder belongs here too.
constexpr std::string_view kOwnDataEntries[] = {kLogFolder, kWebStorageFolder, kWebCacheFolder};

// An empty or relative value counts as unset: XDG_DATA_HOME=data falls back to HOME's
// .local/share. HOME is looked at only then, so its absence is no error while the variable is
// usable.
Result<std::filesystem::path> xdg_base(const char* variable, const char* home_default) {
  if (const char* value = std::getenv(variable);
      value && *value && std::filesystem::path(value).is_absolute())
    return std::filesystem::path(value);
  const char* home = std::getenv("HOME");
  if (!home || !*home) return make_error("could not find the home folder: HOME is not set");
  return std::filesystem::path(home) / home_default;
}

Result<std::filesystem::path> data_entry(std::string_view identifier, std::string_view name) {
  auto data = app_data_dir(identifier);
  if (!data) return data;
  return *data / name;
}

}  // namespace

Result<std::filesystem::path> app_data_dir(std::string_view identifier) {
  auto base = xdg_base("XDG_DATA_HOME", ".local/share");
  if (!base) return base;
  return *base / identifier;
}

Result<std::filesystem::path> app_log_dir(std::string_view identifier) {
  return data_entry(identifier, kLogFolder);
}

Result<std::filesystem::path> app_config_dir(std::string_view identifier) {
  auto base = xdg_base("XDG_CONFIG_HOME", ".config");
  if (!base) return base;
  return *base / identifier;
}

Result<std::filesystem::path> web_storage_dir(std::string_view identifier) {
  return data_entry(identifier, kWebStorageFolder);
}

Result<std::filesystem::path> web_cache_dir(std::string_view identifier) {
  return data_entry(identifier, kWebCacheFolder);
}

bool is_own_data_entry(std::string_view name) {
  // Compares whole names, case included: "logs" matches, "logs.json" and "Logs" do not.
  return std::find(std::begin(kOwnDataEntries), std::end(kOwnDataEntries), name) != std::end(kOwnDataEntries);
}

}  // namespace murvela::shell
